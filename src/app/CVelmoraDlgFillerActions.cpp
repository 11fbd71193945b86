// What the browser form filler asks of the main window: bring it up, show the finder, look up the
// login of a page, and take a login typed into a page as a new entry.
#include "app/CVelmoraDlg.h"

#include "app/EntryForm.h"
#include "app/KeyBoardDlg.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowTexts.h"
#include "controls/CColorEdit.h"
#include "controls/StoredText.h"
#include "fillerlink/LoginLookup.h"
#include "repository/PasswordMap.h"
#include "settings/Translation.h"

#include <QCheckBox>

namespace kestrova::app {
namespace {

// The tray icons of a filled page: the first is shown in turn with the second, which stays.
constexpr int FillAnimationFirstIcon = 214;
constexpr int FillAnimationLastIcon = 215;
constexpr int LockedBalloonSeconds = 10;

}  // namespace

void CVelmoraDlg::bringToFront()
{
    restoreFromTray();
    showNormal();
    raise();
    activateWindow();
}

void CVelmoraDlg::showFillerLockedBalloon()
{
    tray_.showBalloon(translated("Status: Locked\nRequesting to access to a locked repository."),
                      QStringLiteral("Kestrova: Internet Explorer Form Filler"), gui::CSystemTray::BalloonIcon::Error,
                      LockedBalloonSeconds);
}

void CVelmoraDlg::bringUpForFiller(bool toFront)
{
    if (toFront) {
        bringToFront();
        return;
    }
    // A concealed window comes back under its own rules: the login, or the unlock.
    tray_.maximiseFromTray(this);
    showNormal();
}

fillerlink::FillLogin CVelmoraDlg::lookUpForFiller(const std::string& address)
{
    if (!repository_ || isConcealed())
        return {};
    const fillerlink::FillLogin login = fillerlink::lookupLogin(*repository_, address);
    // The icon moves whether or not a login was found.
    tray_.setIconList(FillAnimationFirstIcon, FillAnimationLastIcon);
    tray_.setIdleIcon(FillAnimationLastIcon);
    tray_.animate();
    return login;
}

void CVelmoraDlg::captureFromFiller(const std::string& address, const std::string& user, const std::string& password,
                                    bool put)
{
    if (!repository_ || isConcealed() || isLoginDialogOpen())
        return;
    if (put)
        bringToFront();
    const std::string host = fillerlink::hostOfAddress(address);
    const UrlMatch match = fillerlink::findByHost(*repository_, address);
    if (match.name.empty() && put)
        ui_.setStatus(translated("Application not found in repository, adding new application..."));

    if (!match.name.empty() && !match.password.empty()) {
        if (!put)
            return;
        // "Add/Edit Site" on a known site: its application, in edit mode as the status says
        // (showing an entry alone would leave edit mode and clear the status).
        form_->showEntry(gui::fromStoredText(match.name));
        ui_.editCheck->setChecked(true);
        form_->refresh({.markModified = true});
        ui_.setStatus(translated("An Application from '") + gui::fromStoredText(host) +
                      translated("' is already present in repository. Edit mode activated."));
        return;
    }

    // Brought to the front and activated, the window has the keyboard.
    bringToFront();
    if ((!user.empty() || !password.empty()) &&
        services_.dialogs.askYesNo(
            translated("A new web application login was captured. Do you want to copy its data to Kestrova?"),
            QString::fromLatin1(Caption), MessageIcon::Question) != DialogAnswer::Yes)
        return;
    // A new, unsaved entry named after the page; the user saves it.
    form_->clear();
    if (ui_.editCheck->isChecked())
        form_->setModified(true);
    form_->setCurrentValues(gui::fromStoredText(user), gui::fromStoredText(password));
    form_->refresh({.showRealPassword = true, .markModified = true});
    ui_.username->setText(gui::fromStoredText(user));
    ui_.url->setText(gui::fromStoredText(address));
    ui_.name->setText(gui::fromStoredText(address));
}

}  // namespace kestrova::app
