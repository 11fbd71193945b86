#pragma once

#include "controls/CTreePropSheet.h"

#include <cstdint>

namespace kestrova {
class PasswordMap;
class RegistryInit;
class Reporter;
}  // namespace kestrova

namespace kestrova::gui {

class COptionsBackups;
class COptionsEncryption;
class COptionsPassKeys;
class COptionsPreferences;
class COptionsSecurity;
class COptionsTrayIcon;
class COptionsWebAutoFiller;
class OptionsHost;

// The "Options" sheet: seven pages in a tree (Preferences, Tray Icon, Security, Auto Backup,
// PassKeys, Web AutoFiller, Encryption), filled from the settings record and the open repository
// when the sheet is made, opening on Preferences, with OK and Cancel alone at the bottom right.
// The pages edit copies of the settings; after OK, takeOverOptions (OptionsTakeover.h) puts them
// into effect. Only the PassKeys page changes the repository, at once.
class COptionsPropSheet : public CTreePropSheet {
    Q_OBJECT

public:
    // `repository` is the open one; null when none is loaded.
    COptionsPropSheet(const RegistryInit& settings, PasswordMap* repository, OptionsHost& host, Reporter& reporter,
                      QWidget* parent = nullptr);

    COptionsPreferences& preferences() const { return *preferences_; }
    COptionsTrayIcon& trayIcon() const { return *trayIcon_; }
    COptionsSecurity& security() const { return *security_; }
    COptionsBackups& backups() const { return *backups_; }
    COptionsPassKeys& passKeys() const { return *passKeys_; }
    COptionsWebAutoFiller& webAutoFiller() const { return *webAutoFiller_; }
    COptionsEncryption& encryption() const { return *encryption_; }

    // The cipher type of the settings when the sheet was made.
    std::int32_t oldEncryptionType() const { return oldEncryptionType_; }

private:
    void fillPages(const RegistryInit& settings);

    COptionsPreferences* preferences_;
    COptionsTrayIcon* trayIcon_;
    COptionsSecurity* security_;
    COptionsBackups* backups_;
    COptionsPassKeys* passKeys_;
    COptionsWebAutoFiller* webAutoFiller_;
    COptionsEncryption* encryption_;
    std::int32_t oldEncryptionType_ = 0;
};

}  // namespace kestrova::gui
