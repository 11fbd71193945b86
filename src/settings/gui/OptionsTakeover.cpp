/*
 * Applies the values of a sheet closed with OK. copyPagesInto moves the page fields into the
 * settings record. takeOverOptions then registers the form filler and, when a repository is open,
 * sets the new cipher, saves the settings and has the host save changed PassKeys, building the
 * status text in that order.
 */
#include "settings/gui/OptionsTakeover.h"

#include "repository/PassKey.h"
#include "repository/PasswordMap.h"
#include "settings/RegistryInit.h"
#include "settings/gui/COptionsBackups.h"
#include "settings/gui/COptionsEncryption.h"
#include "settings/gui/COptionsPassKeys.h"
#include "settings/gui/COptionsPreferences.h"
#include "settings/gui/COptionsPropSheet.h"
#include "settings/gui/COptionsSecurity.h"
#include "settings/gui/COptionsTrayIcon.h"
#include "settings/gui/COptionsWebAutoFiller.h"
#include "settings/gui/OptionsHost.h"
#include "settings/gui/TranslatedText.h"

namespace kestrova::gui {
namespace {

// Reverses COptionsPropSheet::fillPages; the flags the record keeps as integers are written as 1
// or 0.
void copyPagesInto(const COptionsPropSheet& sheet, RegistryInit& settings)
{
    const COptionsPreferences& preferences = sheet.preferences();
    const COptionsSecurity& security = sheet.security();
    settings.AskPassphraseTime = sheet.trayIcon().minutes;
    settings.EmptyClipboard = security.emptyClipboard ? 1 : 0;
    settings.LoadOnStartup = preferences.LoadOnStartup;
    settings.TopMostWindow = preferences.keepOnTop;
    settings.AntiClipMethod = security.clipboardProtection;
    settings.HideUsernames = security.hideUsernames;
    settings.InactivityTimer = security.seconds;
    settings.HideOnEditMode = security.hideOnEditMode;
    settings.LockOnDesktopLock = security.lockOnDesktopLock;
    settings.ForceExplorer = preferences.ForceExplorer ? 1 : 0;
    settings.setFilePath(preferences.FilePath);
    settings.setBackupPath(sheet.backups().folder);
    settings.NumBackups = sheet.backups().count;
    settings.ActivateIEFiller = sheet.webAutoFiller().ActivateIEFiller;
    settings.EncryptionType = sheet.encryption().type;
}

}  // namespace

OptionsOutcome takeOverOptions(const COptionsPropSheet& sheet, RegistryInit& settings, OptionsHost& host)
{
    OptionsOutcome outcome;
    copyPagesInto(sheet, settings);
    // Runs on every OK, with or without a repository, and its result is ignored.
    host.registerFormFiller(settings.ActivateIEFiller);

    PasswordMap* repository = sheet.passKeys().repository;
    // Without a repository the values stay in the record for this run only, and the outcome keeps
    // every flag false and an empty status.
    if (!repository)
        return outcome;

    if (settings.EncryptionType != sheet.oldEncryptionType()) {
        // The path stays the same; only the cipher, rebuilt from its stored number, changes.
        repository->setPathAndCipher(repository->filePath(), cipherFromStored(settings.EncryptionType));
        outcome.cipherChanged = true;
        outcome.status += translated("Encryption type is changed.");
    }
    settings.save();
    outcome.settingsSaved = true;
    // The status tells of the saved repository only once it is written.
    if (sheet.passKeys().changed && host.backUpAndSaveRepository()) {
        outcome.repositorySaved = true;
        outcome.status += translated(passkey_text::Invalidated);
    }
    outcome.status += translated("Options saved.");
    return outcome;
}

}  // namespace kestrova::gui
