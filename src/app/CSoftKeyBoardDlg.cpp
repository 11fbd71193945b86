/*
 * Runs one reused dialog in two modes: a soft keyboard whose typed value is passed to the host
 * window with Copy, and a three-step passphrase change driven by OK. setMode() sets the buttons
 * and clears the step flags verified_ and confirming_. Each OK in change mode goes through
 * changePassphrase(), which reads those flags to decide whether the typed text is the old
 * passphrase, the new one or its confirmation. Cancel, Escape and a failed step all end in
 * closeChange(), which clears the flags and hides the dialog.
 */
#include "app/CSoftKeyBoardDlg.h"

#include "app/SoftKeys.h"
#include "controls/ControlId.h"
#include "controls/StoredText.h"
#include "repository/EventLog.h"
#include "settings/Translation.h"
#include "settings/gui/TranslatedText.h"
#include "tools/gui/CSecureEdit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova::app {
namespace {

void log(const char* english)
{
    EventLog::instance().append(translate(english));
}

// Overwrites every character before clearing, since clear() alone leaves the old bytes in the
// string's buffer.
void wipe(std::string& text)
{
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

// Counts code points of the decoded text rather than bytes of the stored string, so a character
// stored in several bytes counts once toward the minimum length.
std::size_t characterCount(const std::string& storedText)
{
    return std::size_t(gui::fromStoredText(storedText).toUcs4().size());
}

// Captions of the passphrase-change message boxes; they stay in English.
constexpr const char* ErrorCaption = "Error";
constexpr const char* ProgramCaption = "Kestrova";

}  // namespace

CSoftKeyBoardDlg::CSoftKeyBoardDlg(UserDialogs& dialogs, SoftKeyboardHost& host, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), host_(host)
{
    gui::setControlId(this, DialogId, QStringLiteral("CSoftKeyBoardDlg"));
    // The widgets exist only after buildControls(), so the settings below must come after it.
    buildControls();
    noKeyboard_->setChecked(true);
    edit_->setReadOnly(true);
    edit_->setFocus();
    setWindowTitle(gui::translated("Kestrova"));
}

CSoftKeyBoardDlg::~CSoftKeyBoardDlg()
{
    wipe(firstNewPassphrase_);
}

void CSoftKeyBoardDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* editRow = new QHBoxLayout;
    edit_ = new gui::CSecureEdit(this);
    gui::setControlId(edit_, 1127, QStringLiteral("secret"));
    edit_->setMaxLength(MaxLength);
    editRow->addWidget(edit_, 1);
    copyButton_ = gui::numberedButton(QStringLiteral("Copy"), 1009, QStringLiteral("copy"), this);
    copyButton_->hide();
    editRow->addWidget(copyButton_);
    layout->addLayout(editRow);

    // The shared keyboard body supplies the keys, the checkbox and OK; Cancel is added to its
    // button row.
    const KeyboardDialogBody body = addKeyboardDialogBody(*layout, *edit_, 1126, this);
    keys_ = body.keys;
    noKeyboard_ = body.noKeyboard;
    okButton_ = body.ok;
    cancelButton_ = gui::numberedButton(QStringLiteral("&Cancel"), 2, QStringLiteral("cancel"), this);
    body.buttonRow->addWidget(cancelButton_);

    connect(okButton_, &QPushButton::clicked, this, &CSoftKeyBoardDlg::onOk);
    connect(cancelButton_, &QPushButton::clicked, this, &CSoftKeyBoardDlg::onCancel);
    connect(copyButton_, &QPushButton::clicked, this, &CSoftKeyBoardDlg::onCopy);
    connect(noKeyboard_, &QCheckBox::clicked, this, &CSoftKeyBoardDlg::onNoKeyboard);
    setFocusProxy(edit_);
}

void CSoftKeyBoardDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first time it appears, the dialog follows a minimised main window.
    if (!shownBefore_) {
        shownBefore_ = true;
        if (parentWidget() && parentWidget()->isMinimized())
            setWindowState(windowState() | Qt::WindowMinimized);
    }
}

void CSoftKeyBoardDlg::setMode(Mode mode)
{
    mode_ = int(mode);
    // Drops any change left half done, such as an already verified old passphrase, so each
    // setMode() starts the change again at step one.
    resetChange();
    keys_->clearTypedText();
    okButton_->show();
    if (mode == Mode::SoftKeyboard) {
        cancelButton_->hide();
        copyButton_->show();
        // Only the on-screen keys type here.
        noKeyboard_->setChecked(true);
        noKeyboard_->hide();
        keys_->setNoKeyboard(true);
        setWindowTitle(gui::translated("Soft Keyboard"));
        return;
    }
    cancelButton_->show();
    copyButton_->hide();
    noKeyboard_->show();
    keys_->setNoKeyboard(noKeyboard_->isChecked());
    // A repository without a passphrase has nothing to verify: verified_ is set here, and the
    // first OK already takes the new passphrase.
    if (!host_.repositoryPassphrase().empty()) {
        setWindowTitle(gui::translated("Insert Old passphrase"));
    } else {
        verified_ = true;
        setWindowTitle(gui::translated("Insert passphrase to access to Repository"));
    }
}

void CSoftKeyBoardDlg::reject()
{
    onCancel();
}

void CSoftKeyBoardDlg::onOk()
{
    // In soft keyboard mode OK only clears the keys and hides; the value leaves only through Copy.
    if (mode_ != int(Mode::PassphraseChange)) {
        keys_->clearTypedText();
        hide();
        return;
    }
    std::string typed = gui::toStoredText(edit_->realText());
    changePassphrase(typed);
    // The local copy is overwritten once the step has used it.
    wipe(typed);
}

void CSoftKeyBoardDlg::changePassphrase(const std::string& typed)
{
    // Step one: the typed text must equal the repository's current passphrase; a mismatch is
    // logged and ends the whole change.
    if (!verified_) {
        if (typed != host_.repositoryPassphrase()) {
            log("* WARNING: Entering new passphrase, Old Passphrase doesn't match");
            keys_->clearTypedText();
            dialogs_.error(gui::translated("ERROR: Old Passphrase doesn't match"), QString::fromLatin1(ErrorCaption));
            closeChange();
            return;
        }
        setWindowTitle(gui::translated("Insert New passphrase"));
        keys_->clearTypedText();
        verified_ = true;
        return;
    }

    // Step two keeps the candidate for comparison. A 3-character candidate shows the error and
    // returns with confirming_ still false and the edit not cleared, so the next OK repeats step
    // two.
    if (!confirming_) {
        wipe(firstNewPassphrase_);
        firstNewPassphrase_ = typed;
        if (characterCount(firstNewPassphrase_) < std::size_t(MinPassphraseLength)) {
            dialogs_.error(gui::translated("Passphrases cannot be shorter than 4 chars"), QString::fromLatin1(ProgramCaption));
            return;
        }
        setWindowTitle(gui::translated("Insert again the passphrase (confirmation)"));
        keys_->clearTypedText();
        confirming_ = true;
        host_.showStrengthFor(firstNewPassphrase_);
        if (!(windowFlags() & Qt::WindowStaysOnTopHint)) {
            // In Qt, changing a window flag hides a visible widget, so the dialog is shown again
            // if it was on screen before the flag was set.
            const bool shown = isVisible();
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
            if (shown)
                show();
        }
        raise();
        return;
    }

    // Step three: a confirmation that differs from step two's text ends the whole change, and the
    // user starts again at step one.
    if (typed != firstNewPassphrase_) {
        dialogs_.error(gui::translated("Passphrases doesn't match"), QString::fromLatin1(ErrorCaption));
        keys_->clearTypedText();
        closeChange();
        return;
    }
    std::string passphrase = typed;
    // The flags and the stored candidate are cleared and the dialog hidden before saving, so even
    // a failed save leaves no change in progress.
    resetChange();
    hide();
    // A failed save has been reported by the window; the change is not announced as done.
    if (host_.saveWithPassphrase(passphrase)) {
        log("Changed repository passphrase.");
        dialogs_.information(gui::translated("New Passphrase saved."), QString());
    }
    wipe(passphrase);
    host_.hideStrength();
    keys_->clearTypedText();
}

void CSoftKeyBoardDlg::onCancel()
{
    keys_->clearTypedText();
    closeChange();
}

void CSoftKeyBoardDlg::closeChange()
{
    // The strength window shows the candidate passphrase from the second step on: it goes too.
    if (confirming_)
        host_.hideStrength();
    resetChange();
    hide();
}

void CSoftKeyBoardDlg::resetChange()
{
    verified_ = false;
    confirming_ = false;
    wipe(firstNewPassphrase_);
}

void CSoftKeyBoardDlg::onCopy()
{
    std::string value = gui::toStoredText(edit_->realText());
    // The host gets the value as stored text; the local copy is wiped afterwards.
    host_.setPasswordFromOtherWindow(value);
    wipe(value);
}

void CSoftKeyBoardDlg::onNoKeyboard()
{
    keys_->setNoKeyboard(noKeyboard_->isChecked());
}

}  // namespace kestrova::app
