/*
 * Builds the options sheet. The constructor makes the seven pages, adds them in tree order, hides
 * Apply and Help, opens on Preferences, and copies the settings record into the pages' public
 * fields. The pages hold those values until takeOverOptions reads them back after OK.
 */
#include "settings/gui/COptionsPropSheet.h"

#include "settings/RegistryInit.h"
#include "settings/gui/COptionsBackups.h"
#include "settings/gui/COptionsEncryption.h"
#include "settings/gui/COptionsPassKeys.h"
#include "settings/gui/COptionsPreferences.h"
#include "settings/gui/COptionsSecurity.h"
#include "settings/gui/COptionsTrayIcon.h"
#include "settings/gui/COptionsWebAutoFiller.h"
#include "settings/gui/TranslatedText.h"

#include <QPushButton>

namespace kestrova::gui {

COptionsPropSheet::COptionsPropSheet(const RegistryInit& settings, PasswordMap* repository, OptionsHost& host,
                                     Reporter& reporter, QWidget* parent)
    : CTreePropSheet(parent),
      preferences_(new COptionsPreferences(host, reporter)),
      trayIcon_(new COptionsTrayIcon),
      security_(new COptionsSecurity),
      backups_(new COptionsBackups(host)),
      passKeys_(new COptionsPassKeys(repository, host, reporter)),
      webAutoFiller_(new COptionsWebAutoFiller(host, reporter)),
      encryption_(new COptionsEncryption)
{
    setObjectName(QStringLiteral("optionsSheet"));
    setWindowTitle(translated("Options"));
    setEmptyPageText(translated("Please select a child item of '%s'."));
    // The list order is the tree order, so index 0 (the start page set below) is Preferences.
    for (CTreePropPage* page : std::initializer_list<CTreePropPage*>{
             preferences_, trayIcon_, security_, backups_, passKeys_, webAutoFiller_, encryption_})
        addPage(page);
    button(ApplyButton)->hide();
    button(HelpButton)->hide();
    setStartPage(0);
    fillPages(settings);
}

void COptionsPropSheet::fillPages(const RegistryInit& settings)
{
    preferences_->LoadOnStartup = settings.LoadOnStartup;
    preferences_->keepOnTop = settings.TopMostWindow;
    // The record keeps these switches as integers, and any nonzero value counts as on;
    // copyPagesInto writes back 1 or 0.
    preferences_->ForceExplorer = settings.ForceExplorer != 0;
    preferences_->FilePath = settings.filePath();
    // The tray page reads this value in the settings' own encoding: 0 for Always, NeverLockInTray
    // for Never, any other value for minutes.
    trayIcon_->minutes = settings.AskPassphraseTime;
    security_->emptyClipboard = settings.EmptyClipboard != 0;
    security_->clipboardProtection = settings.AntiClipMethod;
    security_->hideUsernames = settings.HideUsernames;
    security_->hideOnEditMode = settings.HideOnEditMode;
    security_->seconds = settings.InactivityTimer;
    security_->lockOnDesktopLock = settings.LockOnDesktopLock;
    backups_->folder = settings.backupPath();
    backups_->count = settings.NumBackups;
    webAutoFiller_->ActivateIEFiller = settings.ActivateIEFiller;
    webAutoFiller_->ieFolder = settings.ieFolder();
    encryption_->type = settings.EncryptionType;
    // Kept apart from the page's value so takeOverOptions can tell whether a different cipher was
    // picked.
    oldEncryptionType_ = settings.EncryptionType;
}

}  // namespace kestrova::gui
