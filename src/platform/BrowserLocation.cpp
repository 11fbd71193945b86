/*
 * Locates the browser executable by trying each preferred name across the absolute folders of
 * PATH, with "/usr/bin" added last. findBrowserFolder reduces the path found to its folder.
 */
#include "platform/BrowserLocation.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace kestrova::platform {

namespace {

bool isExecutableFile(const std::string& path)
{
    struct stat info {};
    // Any one of the three execute bits is enough. stat follows symlinks, so a link to an
    // executable counts.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0;
}

std::string withoutTrailingSlash(std::string folder)
{
    // The `size() > 1` check keeps the root "/" intact.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

}  // namespace

const std::vector<std::string>& browserExecutableNames()
{
    static const std::vector<std::string> names{"chromium", "chromium-browser", "google-chrome"};
    return names;
}

std::vector<std::string> browserSearchFolders()
{
    std::vector<std::string> folders;
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    size_t start = 0;
    // The `<=` lets a trailing ':' produce a final empty entry, which is skipped. An unset PATH
    // gives one empty entry, so only "/usr/bin" is searched.
    while (start <= rest.size()) {
        size_t end = rest.find(':', start);
        if (end == std::string::npos)
            end = rest.size();
        // Empty and relative entries would search the current folder: never look for a browser there.
        std::string folder = rest.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/')
            folders.push_back(withoutTrailingSlash(folder));
        start = end + 1;
    }
    // Trailing slashes are already stripped here, so "/usr/bin/" in PATH counts as naming
    // "/usr/bin".
    if (std::find(folders.begin(), folders.end(), "/usr/bin") == folders.end())
        folders.push_back("/usr/bin");
    return folders;
}

std::string findBrowserExecutable(const std::vector<std::string>& searchFolders)
{
    for (const auto& name : browserExecutableNames()) {
        for (const auto& folder : searchFolders) {
            // The folder is stripped again because callers may pass folders of their own.
            const std::string candidate = withoutTrailingSlash(folder) + "/" + name;
            if (isExecutableFile(candidate))
                return candidate;
        }
    }
    return "";
}

std::string findBrowserFolder(const std::vector<std::string>& searchFolders)
{
    const std::string executable = findBrowserExecutable(searchFolders);
    const size_t slash = executable.rfind('/');
    if (slash == std::string::npos)
        return "";
    // For "/chromium" the slash is at 0, so the folder is "/". An empty executable has no slash
    // and gives "".
    return slash == 0 ? "/" : executable.substr(0, slash);
}

}  // namespace kestrova::platform
