#pragma once

#include <string>
#include <vector>

namespace kestrova::dozi {

// The folders where the browsers look for this user's native-messaging host manifests.
struct ManifestFolders {
    std::vector<std::string> chromium;  // Chromium, Google Chrome, Brave: "allowed_origins"
    std::vector<std::string> firefox;   // Firefox: "allowed_extensions"

    // From $XDG_CONFIG_HOME (else ~/.config) and the home folder.
    static ManifestFolders forThisUser();
};

// The manifests' texts for a host at `hostPath` (absolute).
std::string chromiumManifest(const std::string& hostPath);
std::string firefoxManifest(const std::string& hostPath);

// What a registration left undone: one line per file that failed, naming it. Empty when all went well.
using ManifestFailures = std::vector<std::string>;

// Writes (or rewrites) the manifest "tolvanesoft.kestrova_dozi.json" in every folder, each
// atomically, making the folders when they are missing.
ManifestFailures registerHost(const ManifestFolders& folders, const std::string& hostPath);

// Removes our manifest from every folder; other files stay. A manifest that is not there is fine.
ManifestFailures unregisterHost(const ManifestFolders& folders);

}  // namespace kestrova::dozi
