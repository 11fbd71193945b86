#pragma once

#include <QString>

namespace kestrova {
class RegistryInit;
}

namespace kestrova::gui {

class COptionsPropSheet;
class OptionsHost;

// What taking over the options did, for the main window.
struct OptionsOutcome {
    bool settingsSaved = false;    // a repository is loaded, so the settings were saved
    bool cipherChanged = false;    // the open repository takes the new cipher at its next save
    bool repositorySaved = false;  // changed PassKeys: the repository was backed up and saved
    // For the status line: "Encryption type is changed.", "PassKeys invalidation: Repository
    // Saved." and "Options saved." as they apply, translated and run together; empty when no
    // repository is loaded.
    QString status;
};

// After the sheet closed with OK: its pages' values go into `settings` (the values the main
// window works with), the form filler is registered or unregistered as the page says (on every
// OK), and, when a repository is loaded, a changed cipher goes to the repository, the settings are
// saved and changed PassKeys have the host back up and save the repository. Without a repository
// the values are in effect for this run but nothing is saved.
OptionsOutcome takeOverOptions(const COptionsPropSheet& sheet, RegistryInit& settings, OptionsHost& host);

}  // namespace kestrova::gui
