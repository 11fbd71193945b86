/*
 * Builds the per-user settings path from the configuration folder and gathers the process's real
 * folders from the platform helpers.
 */
#include "settings/SettingsLocations.h"

#include "platform/BrowserLocation.h"
#include "platform/ProgramFolder.h"
#include "platform/UserConfigFolder.h"

namespace kestrova {

std::string SettingsLocations::userSettingsPath() const
{
    return configFolder + "/TolvaneSoft/Kestrova.conf";
}

SettingsLocations SettingsLocations::forThisProcess()
{
    return {platform::programFolder(), platform::userConfigFolder(), platform::browserSearchFolders()};
}

}  // namespace kestrova
