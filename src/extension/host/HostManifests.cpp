/*
 * Writes and removes the native-messaging host manifests that let browsers start the host, one
 * JSON file named after HostName in each browser's folder. registerHost builds the Chromium and
 * Firefox variants from a shared base and writes each through writeAtomically; unregisterHost
 * deletes them again. Both go through every folder and collect one message per failure instead of
 * stopping at the first, so an empty list means every folder succeeded.
 */
#include "extension/host/HostManifests.h"

#include "extension/host/CallerCheck.h"
#include "platform/UserConfigFolder.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova::dozi {

namespace {

using Manifest = nlohmann::ordered_json;

Manifest commonManifest(const std::string& hostPath)
{
    // An ordered JSON object keeps these keys in this order when dumped.
    return Manifest{{"name", HostName}, {"description", "Kestrova Dozi"}, {"path", hostPath}, {"type", "stdio"}};
}

std::string manifestPath(const std::string& folder)
{
    return folder + "/" + std::string(HostName) + ".json";
}

// Turns an errno value into a message naming the action and the file.
std::string failure(const std::string& action, const std::string& path, int error)
{
    return "cannot " + action + " " + path + ": " + std::strerror(error);
}

bool writeAll(int file, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(file, text.data() + done, text.size() - done);
        // A write cut short by a signal is retried; any other error, or a write of zero bytes,
        // fails.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Replaces `path` by a file holding `text`: written beside it, then renamed over it, so a browser
// never reads half a manifest. Empty on success, else the reason.
std::string writeAtomically(const std::string& folder, const std::string& text)
{
    const std::string path = manifestPath(folder);
    std::error_code madeError;
    std::filesystem::create_directories(folder, madeError);
    if (madeError)
        return "cannot create the folder of " + path + ": " + madeError.message();
    // mkstemp replaces the trailing XXXXXX in place and opens a new file, so the name must stay
    // writable and in the same folder for the rename.
    std::string temporary = path + ".XXXXXX";
    const int file = ::mkstemp(temporary.data());
    if (file < 0)
        return failure("write", path, errno);
    // Browsers run as this user; other users may read it like any installed manifest.
    const bool written = ::fchmod(file, 0644) == 0 && writeAll(file, text) && ::fsync(file) == 0;
    // errno is kept before close can overwrite it.
    const int writeError = errno;
    if (::close(file) != 0 || !written) {
        ::unlink(temporary.c_str());
        // When writing succeeded but close failed, the saved errno is not close's, so EIO is
        // reported instead.
        return failure("write", path, written ? EIO : writeError);
    }
    // Renaming within one folder replaces the old manifest in one step.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        return failure("write", path, renameError);
    }
    return {};
}

void writeEach(const std::vector<std::string>& folders, const std::string& text, ManifestFailures& failures)
{
    for (const std::string& folder : folders)
        if (std::string problem = writeAtomically(folder, text); !problem.empty())
            failures.push_back(std::move(problem));
}

}  // namespace

ManifestFolders ManifestFolders::forThisUser()
{
    const std::string config = platform::userConfigFolder();
    return {{config + "/chromium/NativeMessagingHosts", config + "/google-chrome/NativeMessagingHosts",
             config + "/BraveSoftware/Brave-Browser/NativeMessagingHosts"},
            {platform::homeFolder() + "/.mozilla/native-messaging-hosts"}};
}

std::string chromiumManifest(const std::string& hostPath)
{
    Manifest manifest = commonManifest(hostPath);
    manifest["allowed_origins"] = Manifest::array({std::string(ChromiumOrigin)});
    // Two-space indentation and a final newline.
    return manifest.dump(2) + "\n";
}

std::string firefoxManifest(const std::string& hostPath)
{
    // Firefox refuses a manifest that carries "allowed_origins": this one names only the add-on.
    Manifest manifest = commonManifest(hostPath);
    manifest["allowed_extensions"] = Manifest::array({std::string(FirefoxAddonId)});
    return manifest.dump(2) + "\n";
}

ManifestFailures registerHost(const ManifestFolders& folders, const std::string& hostPath)
{
    ManifestFailures failures;
    // A failure in one folder does not stop the others; all messages come back together.
    writeEach(folders.chromium, chromiumManifest(hostPath), failures);
    writeEach(folders.firefox, firefoxManifest(hostPath), failures);
    return failures;
}

ManifestFailures unregisterHost(const ManifestFolders& folders)
{
    ManifestFailures failures;
    for (const auto* kind : {&folders.chromium, &folders.firefox})
        for (const std::string& folder : *kind) {
            const std::string path = manifestPath(folder);
            // A manifest or folder that is already gone counts as removed.
            if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
                failures.push_back(failure("remove", path, errno));
        }
    return failures;
}

}  // namespace kestrova::dozi
