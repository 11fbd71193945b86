#include "platform/UserConfigFolder.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kestrova::platform {

namespace {

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The folder an XDG base-directory variable names, or `fallback` in the home folder. A relative
// value is invalid and must be ignored.
std::string baseDirectory(const char* variable, const char* fallback)
{
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return withoutTrailingSlash(value);
    const std::string home = withoutTrailingSlash(homeFolder());
    return (home == "/" ? "" : home) + "/" + fallback;
}

}  // namespace

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

std::string userConfigFolder()
{
    return baseDirectory("XDG_CONFIG_HOME", ".config");
}

std::string userDataFolder()
{
    return baseDirectory("XDG_DATA_HOME", ".local/share");
}

}  // namespace kestrova::platform
