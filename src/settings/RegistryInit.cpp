#include "settings/RegistryInit.h"

#include <array>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <variant>

#include "platform/BrowserLocation.h"
#include "platform/ProgramFolder.h"
#include "settings/AutostartEntry.h"
#include "settings/CIni.h"
#include "settings/Translation.h"

namespace kestrova {

// A key of both stores and the field it fills.
struct RegistryInit::StoredKey {
    using Field = std::variant<std::int32_t RegistryInit::*, bool RegistryInit::*, std::string RegistryInit::*>;

    std::string_view name;
    Field field;
    std::int32_t iniDefault;  // numbers and flags; strings default to ""
    bool numberUsedAsFlag = false;  // a 32-bit field that holds 0 or 1
    // A key added after the per-user file was first made: a file without it means the default
    // there too, instead of the registry's 0.
    bool missingMeansDefault = false;
};

namespace {

// The orders in which each store reads and writes its keys (they decide the order of the error
// reports and the layout of a new file).
constexpr std::array<std::string_view, 15> UserSettingsReadOrder{
    "AskPassphraseTime", "EmptyClipboard", "FilePath", "ExePath", "TopMostWindow", "HideUsernames", "BackupPath",
    "NumBackups", "EncryptionType", "AntiClipMethod", "ActivateIEFiller", "HideOnEditMode", "InactivityTimer",
    "ForceExplorer", "LockOnDesktopLock"};

constexpr std::array<std::string_view, 14> UserSettingsWriteOrder{
    "AskPassphraseTime", "EmptyClipboard", "TopMostWindow", "AntiClipMethod", "HideUsernames", "FilePath",
    "BackupPath", "NumBackups", "EncryptionType", "ActivateIEFiller", "HideOnEditMode", "InactivityTimer",
    "ForceExplorer", "LockOnDesktopLock"};

constexpr std::array<std::string_view, 14> IniOrder{
    "AskPassphraseTime", "EmptyClipboard", "FilePath", "TopMostWindow", "AntiClipMethod", "HideUsernames",
    "BackupPath", "NumBackups", "EncryptionType", "ActivateIEFiller", "HideOnEditMode", "InactivityTimer",
    "ForceExplorer", "LockOnDesktopLock"};

// The visitor's overload set.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// A number used as a flag is read and written as 0 or 1; any other number as it is.
template <class Key>
std::int32_t flagOrNumber(const Key& key, std::int32_t value)
{
    return key.numberUsedAsFlag ? (value != 0) : value;
}

bool folderIsWritable(const std::string& folder)
{
    return !folder.empty() && ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

const RegistryInit::StoredKey& RegistryInit::storedKey(std::string_view name)
{
    static const std::array<StoredKey, 15> keys{{
        {"AskPassphraseTime", &RegistryInit::AskPassphraseTime, 0},
        {"EmptyClipboard", &RegistryInit::EmptyClipboard, 1, true},
        {"FilePath", &RegistryInit::FilePath_, 0},
        {"ExePath", &RegistryInit::ExePath_, 0},
        {"TopMostWindow", &RegistryInit::TopMostWindow, 0},
        {"HideUsernames", &RegistryInit::HideUsernames, 0},
        {"BackupPath", &RegistryInit::BackupPath_, 0},
        {"NumBackups", &RegistryInit::NumBackups, 5},
        {"EncryptionType", &RegistryInit::EncryptionType, 0},
        {"AntiClipMethod", &RegistryInit::AntiClipMethod, 1},
        {"ActivateIEFiller", &RegistryInit::ActivateIEFiller, 0},
        {"HideOnEditMode", &RegistryInit::HideOnEditMode, 0},
        {"InactivityTimer", &RegistryInit::InactivityTimer, 20},
        {"ForceExplorer", &RegistryInit::ForceExplorer, 0, true},
        {"LockOnDesktopLock", &RegistryInit::LockOnDesktopLock, 1, false, true},
    }};
    for (const auto& key : keys) {
        if (key.name == name)
            return key;
    }
    throw std::logic_error("no stored setting named " + std::string(name));
}

RegistryInit::RegistryInit(Reporter& reporter, SettingsLocations locations)
    : reporter_(reporter), locations_(std::move(locations))
{
}

std::string RegistryInit::storagePath() const
{
    if (IniMode)
        return iniFilePath(ExePath_.empty() ? locations_.programFolder : ExePath_);
    return locations_.userSettingsPath();
}

void RegistryInit::load()
{
    LoadOnStartup = AutostartEntry(locations_.configFolder).isEnabled();
    IEFolder_ = platform::findBrowserFolder(locations_.browserSearchFolders);

    if (IniMode) {
        readIni();
        return;
    }
    // Once the per-user file is the store, later loads go straight to it; should it become
    // unreadable, the INI file takes over.
    const auto userSettings =
        userSettingsChosen_ ? UserSettingsFile::open(locations_.userSettingsPath()) : openUserSettings();
    if (userSettings) {
        userSettingsChosen_ = true;
        readUserSettings(*userSettings);
        return;
    }
    readIni();
    IniMode = true;
}

std::optional<UserSettingsFile> RegistryInit::openUserSettings() const
{
    // A copy with its own settings file beside it keeps to that file, even on a machine where
    // an installed copy has its settings.
    if (findIniFile(locations_.programFolder))
        return std::nullopt;
    const std::string path = locations_.userSettingsPath();
    if (auto file = UserSettingsFile::open(path))
        return file;
    std::error_code error;
    if (std::filesystem::exists(path, error))
        return std::nullopt;  // there but unreadable: the INI file takes over
    // An installed copy keeps to the per-user file even where it could write its own folder (run
    // by root from /usr/bin): settings written there would be every user's.
    if (!platform::isInstalledProgramFolder(locations_.programFolder) && folderIsWritable(locations_.programFolder))
        return std::nullopt;  // first run of a copy in a folder of its own
    return createUserSettings();
}

std::optional<UserSettingsFile> RegistryInit::createUserSettings() const
{
    // The first run of an installed copy writes every value, as an installer would.
    const std::string path = locations_.userSettingsPath();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    auto file = UserSettingsFile::create(path);
    for (const auto name : UserSettingsReadOrder) {
        const StoredKey& key = storedKey(name);
        std::visit(Overloaded{
                       [&](std::string RegistryInit::*) {
                           file.setString(name, name == "ExePath" ? locations_.programFolder : "");
                       },
                       [&](auto) { file.setNumber(name, key.iniDefault); },
                   },
                   key.field);
    }
    if (!file.save())
        return std::nullopt;
    return file;
}

void RegistryInit::readUserSettings(const UserSettingsFile& file)
{
    for (const auto name : UserSettingsReadOrder) {
        const StoredKey& key = storedKey(name);
        const std::int32_t missing = key.missingMeansDefault ? key.iniDefault : 0;
        std::visit(Overloaded{
                       [&](std::int32_t RegistryInit::*field) {
                           const auto value = static_cast<std::int32_t>(file.readNumber(name).value_or(missing));
                           this->*field = flagOrNumber(key, value);
                       },
                       [&](bool RegistryInit::*field) { this->*field = file.readNumber(name).value_or(missing) != 0; },
                       [&](std::string RegistryInit::*field) {
                           const auto value = file.readString(name);
                           if (!value)
                               reporter_.report(
                                   {translate("Error reading from registry"), translate("Error"), MessageIcon::Error});
                           this->*field = value.value_or("");
                       },
                   },
                   key.field);
    }
}

void RegistryInit::readIni()
{
    ExePath_ = locations_.programFolder;
    const CIni ini(iniFilePath(ExePath_));
    for (const auto name : IniOrder) {
        const StoredKey& key = storedKey(name);
        const std::string keyName(name);
        std::visit(Overloaded{
                       [&](std::int32_t RegistryInit::*field) {
                           this->*field = key.numberUsedAsFlag ? ini.GetBool(keyName, key.iniDefault != 0)
                                                               : ini.GetInt(keyName, key.iniDefault);
                       },
                       [&](bool RegistryInit::*field) { this->*field = ini.GetBool(keyName, key.iniDefault != 0); },
                       [&](std::string RegistryInit::*field) { this->*field = ini.GetString(keyName, ""); },
                   },
                   key.field);
    }
}

void RegistryInit::save()
{
    writeAutostartEntry();
    if (IniMode)
        writeIni();
    else
        writeUserSettings();
}

void RegistryInit::writeAutostartEntry() const
{
    const AutostartEntry entry(locations_.configFolder);
    if (!LoadOnStartup) {
        entry.disable();
        return;
    }
    // A record whose ExePath is missing still starts the program that is running.
    const std::string folder = ExePath_.empty() ? locations_.programFolder : ExePath_;
    entry.enable(folder + "/" + ProgramFileName);
}

void RegistryInit::writeIni()
{
    CIni ini(iniFilePath(ExePath_.empty() ? locations_.programFolder : ExePath_));
    for (const auto name : IniOrder) {
        const std::string keyName(name);
        const StoredKey& key = storedKey(name);
        std::visit(Overloaded{
                       [&](std::int32_t RegistryInit::*field) { ini.WriteInt(keyName, flagOrNumber(key, this->*field)); },
                       [&](bool RegistryInit::*field) { ini.WriteInt(keyName, (this->*field) ? 1 : 0); },
                       [&](std::string RegistryInit::*field) { ini.WriteString(keyName, this->*field); },
                   },
                   key.field);
    }
}

void RegistryInit::writeUserSettings()
{
    const std::string path = locations_.userSettingsPath();
    auto file = UserSettingsFile::open(path);
    if (!file || ::access(path.c_str(), W_OK) != 0)
        return;
    for (const auto name : UserSettingsWriteOrder) {
        const StoredKey& key = storedKey(name);
        std::visit(Overloaded{
                       [&](std::int32_t RegistryInit::*field) { file->setNumber(name, flagOrNumber(key, this->*field)); },
                       [&](bool RegistryInit::*field) { file->setNumber(name, (this->*field) ? 1 : 0); },
                       [&](std::string RegistryInit::*field) { file->setString(name, this->*field); },
                   },
                   key.field);
    }
    file->save();
}

}  // namespace kestrova
