#pragma once

#include <string>
#include <vector>

namespace kestrova {

// Where the settings live and where the machine facts are looked up. The process uses
// forThisProcess(); tests point every folder at temporary ones.
struct SettingsLocations {
    std::string programFolder;  // the program, its companion files and "kestrovaplus.ini"
    std::string configFolder;   // the user's configuration folder ($XDG_CONFIG_HOME, ~/.config)
    std::vector<std::string> browserSearchFolders;  // where the form filler's browser is looked for

    // "TolvaneSoft/Kestrova.conf" in the configuration folder: the settings of an installed copy.
    std::string userSettingsPath() const;

    static SettingsLocations forThisProcess();
};

}  // namespace kestrova
