#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "repository/Reporter.h"
#include "settings/SettingsLocations.h"
#include "settings/UserSettingsFile.h"

namespace kestrova {

// The settings record of the main program. It is kept in one of two stores with the same keys:
// - an installed copy uses the per-user file "TolvaneSoft/Kestrova.conf" in the configuration
//   folder, read like a registry key (a missing number is 0, a missing string is reported);
// - a copy that runs from its own folder (a removable drive) uses "kestrovaplus.ini" beside the
//   program, section "Options", whose missing values take their defaults.
// Whether the program starts at log-in and where the form filler's browser lives are facts of the
// machine, found again at every load.
class RegistryInit {
public:
    // The program's file name inside ExePath, as the autostart entry starts it.
    static constexpr const char* ProgramFileName = "kestrova";

    // Missing string values are reported through `reporter` (text and caption translated).
    explicit RegistryInit(Reporter& reporter, SettingsLocations locations = SettingsLocations::forThisProcess());
    virtual ~RegistryInit() = default;

    // Fills every field. The store is chosen at the first load and kept for the process:
    // 1. "kestrovaplus.ini" beside the program: the INI file;
    // 2. otherwise the per-user file when it exists (the INI file when it exists but cannot be read);
    // 3. otherwise, on a first run, a program folder that can be written means a copy of its own:
    //    the INI file (made at the first save); an installed copy (its data folder beside its
    //    programs' folder, or a folder it cannot write) makes the per-user file with the INI
    //    defaults and ExePath and then reads it.
    void load();

    // Writes the autostart entry, then every stored key except ExePath. The per-user file is only
    // ever updated, never made here; any failure is silent.
    void save();

    std::string filePath() const { return FilePath_; }
    std::string backupPath() const { return BackupPath_; }
    std::string ieFolder() const { return IEFolder_; }
    std::string exePath() const { return ExePath_; }
    void setFilePath(std::string path) { FilePath_ = std::move(path); }
    void setBackupPath(std::string path) { BackupPath_ = std::move(path); }

    const SettingsLocations& locations() const { return locations_; }
    // The file the settings are kept in: the INI file in INI mode, otherwise the per-user file.
    std::string storagePath() const;

    std::int32_t EmptyClipboard = 0;     // empty the clipboard on lock and exit
    std::int32_t AskPassphraseTime = 0;  // minutes in the tray before locking; 0 always, 999999999 never
    bool LoadOnStartup = false;          // the program starts at log-in
    bool TopMostWindow = false;
    bool AntiClipMethod = false;         // protection against clipboard monitors
    bool HideUsernames = false;          // while the repository is shown read-only
    std::int32_t NumBackups = 0;         // 0: no automatic backup
    bool IniMode = false;                // the INI file is the store
    bool ActivateIEFiller = false;       // the browser extension is registered
    bool HideOnEditMode = false;
    std::int32_t InactivityTimer = 0;    // seconds; 0: off
    std::int32_t ForceExplorer = 0;      // open web addresses with the form filler's browser
    std::int32_t EncryptionType = 0;     // 0 TripleDES, 1 AES, 2 XChaCha20-Poly1305 with Argon2id
    bool LockOnDesktopLock = true;       // lock when the desktop locks its screen or suspends

    static constexpr std::int32_t NeverLockInTray = 999999999;

private:
    struct StoredKey;
    static const StoredKey& storedKey(std::string_view name);

    std::optional<UserSettingsFile> openUserSettings() const;
    std::optional<UserSettingsFile> createUserSettings() const;
    void readIni();
    void readUserSettings(const UserSettingsFile& file);
    void writeIni();
    void writeUserSettings();
    void writeAutostartEntry() const;

    Reporter& reporter_;
    SettingsLocations locations_;
    bool userSettingsChosen_ = false;
    std::string FilePath_;
    std::string ExePath_;
    std::string BackupPath_;
    std::string IEFolder_;
};

}  // namespace kestrova
