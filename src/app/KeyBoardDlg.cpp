/*
 * Builds and runs the login dialog: the repository path, the secure passphrase edit with the
 * on-screen keys, and the choice of a PassKey file. exec() runs its own event loop that only
 * done() or the destructor quits, so hiding the dialog does not end a run. initialiseRun resets
 * each run and then clears firstAccess_, so later runs are unlocks. onOk and onNewOrCancel fill or
 * empty passphrase_ before ending the run, and forgetEntered and the destructor clear the secrets.
 * Key presses, on-screen key refreshes and file choices all emit userTyped.
 */
#include "app/KeyBoardDlg.h"

#include "app/SoftKeys.h"
#include "controls/CColorStatic.h"
#include "controls/ControlId.h"
#include "controls/Resources.h"
#include "controls/StoredText.h"
#include "repository/PassKey.h"
#include "settings/gui/TranslatedText.h"
#include "tools/gui/CSecureEdit.h"

#include <QCheckBox>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova::app {
namespace {

const PassKey& systemPassKeyReader()
{
    // A function-local static: one reader built on first use and shared by every dialog for the
    // life of the program.
    static const PassKey reader;
    return reader;
}

// A PassKey that cannot be used: readPassKey's error marker, or nothing at all.
bool isUnusablePassKey(std::string_view material)
{
    return material.empty() || material == PassKey::ErrorMarker;
}

gui::CColorStatic* makeBannerLabel(const QString& text, int id, const QString& role, QWidget* parent)
{
    auto* label = new gui::CColorStatic(text, parent);
    gui::setControlId(label, id, role);
    label->setTextColor(gui::WindowsColor(0x00FFFF));
    label->setBackgroundColor(gui::WindowsColor(0x8A5C4A));
    return label;
}

QLabel* makeLabel(const QString& text, int id, const QString& role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    gui::setControlId(label, id, role);
    return label;
}

}  // namespace

KeyBoardDlg::KeyBoardDlg(UserDialogs& dialogs, FileDialogs& files, Purpose purpose, QWidget* mainWindow)
    : QDialog(mainWindow), dialogs_(dialogs), files_(files),
      passKeyReader_(&systemPassKeyReader()), firstAccess_(purpose == Purpose::FirstAccess)
{
    gui::setControlId(this, DialogId, QStringLiteral("KeyBoardDlg"));
    setWindowTitle(gui::translated("Kestrova"));
    buildControls();
    showPath();
}

KeyBoardDlg::~KeyBoardDlg()
{
    // The secrets are cleared before the object goes. Quitting a running loop lets exec() return,
    // and it then sees the dialog is gone.
    passphrase_.clear();
    passKeyMaterial_.clear();
    if (loop_)
        loop_->quit();
}

void KeyBoardDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);

    edition_ = makeBannerLabel(QString(), 1162, QStringLiteral("edition"), this);
    layout->addWidget(edition_);

    layout->addWidget(makeLabel(QStringLiteral(" Kestrova Repository File (*.kvf)"), 1095,
                                QStringLiteral("repositoryFileLabel"), this));
    auto* pathRow = new QHBoxLayout;
    pathEdit_ = new QLineEdit(this);
    gui::setControlId(pathEdit_, 1096, QStringLiteral("repositoryPath"));
    pathEdit_->setReadOnly(true);
    pathRow->addWidget(pathEdit_, 1);
    changeFileButton_ = gui::numberedButton(QStringLiteral("Change File"), 1094, QStringLiteral("changeFile"), this);
    pathRow->addWidget(changeFileButton_);
    layout->addLayout(pathRow);

    layout->addWidget(makeLabel(QStringLiteral(" Passphrase/Password"), 1097, QStringLiteral("passphraseLabel"), this));
    auto* passphraseRow = new QHBoxLayout;
    edit_ = new gui::CSecureEdit(this);
    gui::setControlId(edit_, 1002, QStringLiteral("passphrase"));
    passphraseRow->addWidget(edit_, 1);
    passKeyButton_ = gui::numberedButton(QStringLiteral("PassKey"), 1102, QStringLiteral("passKey"), this);
    passphraseRow->addWidget(passKeyButton_);
    layout->addLayout(passphraseRow);

    passKeyLoaded_ = makeBannerLabel(QStringLiteral(" PassKey Loaded"), 1106, QStringLiteral("passKeyLoaded"), this);
    passKeyLoaded_->hide();
    layout->addWidget(passKeyLoaded_);

    // The shared body supplies the on-screen keys, the no-keyboard box and OK; New and X are
    // appended to its button row.
    const KeyboardDialogBody body = addKeyboardDialogBody(*layout, *edit_, 1071, this);
    keys_ = body.keys;
    noKeyboard_ = body.noKeyboard;
    okButton_ = body.ok;
    newButton_ = gui::numberedButton(QStringLiteral("&New"), 2, QStringLiteral("newOrCancel"), this);
    body.buttonRow->addWidget(newButton_);
    hideButton_ = gui::numberedButton(QStringLiteral("X"), 1129, QStringLiteral("hideToTray"), this);
    hideButton_->setMaximumWidth(32);
    body.buttonRow->addWidget(hideButton_);

    connect(okButton_, &QPushButton::clicked, this, &KeyBoardDlg::onOk);
    connect(newButton_, &QPushButton::clicked, this, &KeyBoardDlg::onNewOrCancel);
    // After either choice the passphrase is typed next: the focus goes back to its edit, so the
    // typing reaches it and Enter submits it.
    connect(changeFileButton_, &QPushButton::clicked, this, [this] {
        onChangeFile();
        edit_->setFocus();
    });
    connect(passKeyButton_, &QPushButton::clicked, this, [this] {
        onPassKey();
        edit_->setFocus();
    });
    connect(hideButton_, &QPushButton::clicked, this, &KeyBoardDlg::onHide);
    connect(noKeyboard_, &QCheckBox::clicked, this, &KeyBoardDlg::onNoKeyboard);

    // Every refresh (after each on-screen key) and every change made on the physical keyboard
    // counts as the user's touch.
    connect(keys_, &SoftKeys::refreshed, this, [this] {
        emit userTyped();
        // While no file is chosen, the path edit is rewritten with the "No file name." text after
        // each refresh.
        if (path_.empty())
            showPath();
    });
    connect(keys_, &SoftKeys::editedByKeyboard, this, &KeyBoardDlg::userTyped);

    // Any key pressed in the dialog, whichever control has the focus.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    installEventFilter(this);
    // Focusing the dialog puts the focus in the passphrase edit.
    setFocusProxy(edit_);
}

void KeyBoardDlg::setRepositoryPath(const std::string& path)
{
    path_ = path;
    showPath();
}

void KeyBoardDlg::showPath()
{
    pathEdit_->setText(path_.empty() ? gui::translated("No file name.") : gui::fromStoredText(path_));
}

void KeyBoardDlg::initialiseRun()
{
    // Preparing the fields is not the user's touch: no userTyped() from the refreshes here.
    const QSignalBlocker quiet(keys_);
    edition_->setText(QString::fromUtf8(EditionText));
    noKeyboard_->setChecked(false);
    edit_->setReadOnly(false);
    open_ = true;
    shownAtFirstAccess_ = true;
    pathEdit_->setReadOnly(true);

    // Change File, PassKey and X are offered only on a first-access run, and this reads
    // firstAccess_ before it is cleared below.
    changeFileButton_->setEnabled(firstAccess_);
    changeFileButton_->setVisible(firstAccess_);
    passKeyButton_->setEnabled(firstAccess_);
    passKeyButton_->setVisible(firstAccess_);
    hideButton_->setVisible(firstAccess_);
    newButton_->setText(firstAccess_ ? QStringLiteral("&New") : u'&' + gui::translated("Cancel"));
    shownAtFirstAccess_ = firstAccess_;

    showPath();
    // A PassKey loaded in an earlier run is dropped, so each run must load its own.
    passKeyMaterial_.clear();
    passKeyLoaded_->hide();
    keys_->resetModes();
    keys_->clearTypedText();
    okButton_->show();
    newButton_->show();
    noKeyboard_->show();
    // A later run of this dialog is an unlock.
    firstAccess_ = false;
    setWindowTitle(gui::translated("Kestrova"));
    edit_->setFocus();
}

void KeyBoardDlg::forgetEntered()
{
    passphrase_.clear();
    passKeyMaterial_.clear();
    keys_->clearTypedText();
}

int KeyBoardDlg::exec()
{
    initialiseRun();
    // Each run starts with result 0, and only done() sets 1 or 2.
    setResult(0);
    setWindowModality(Qt::ApplicationModal);
    show();
    edit_->setFocus();

    // A loop of our own: QDialog::exec() would end as soon as the dialog is hidden.
    QEventLoop loop;
    // The loop lives on this stack frame. done() and the destructor quit it through loop_, and
    // loop_ is reset after the loop ends.
    loop_ = &loop;
    const QPointer<KeyBoardDlg> alive(this);
    loop.exec(QEventLoop::DialogExec);
    // If the dialog was destroyed during the loop, no member may be touched, so 0 is returned at
    // once.
    if (!alive)
        return 0;
    loop_ = nullptr;
    return result();
}

void KeyBoardDlg::done(int result)
{
    open_ = false;
    // QDialog::done hides the dialog and stores the result; quitting loop_ then ends exec().
    QDialog::done(result);
    if (loop_)
        loop_->quit();
}

void KeyBoardDlg::reject()
{
    // Escape and the close box therefore also empty the passphrase and end the run with 2.
    onNewOrCancel();
}

void KeyBoardDlg::onOk()
{
    // The previous passphrase is cleared first. The typed text is stored as UTF-8 and the
    // on-screen text is cleared before the run ends.
    passphrase_.clear();
    std::string typed = gui::toStoredText(edit_->realText());
    passphrase_ = SecureBuffer::takeFrom(typed);
    keys_->clearTypedText();
    done(ResultOk);
}

void KeyBoardDlg::onNewOrCancel()
{
    passphrase_.clear();
    keys_->clearTypedText();
    done(ResultNewOrCancel);
}

void KeyBoardDlg::onChangeFile()
{
    // Choosing a file is touching the login: the dialog must not go to the tray meanwhile.
    emit userTyped();
    // The chooser starts in the current repository's folder. Cancelling leaves path_ and the shown
    // path as they were.
    const auto chosen = files_.openFile(QString::fromLatin1(RepositoryFilter), folderToStartIn(path_), this);
    if (!chosen)
        return;
    path_ = *chosen;
    showPath();
}

void KeyBoardDlg::onPassKey()
{
    emit userTyped();
    const auto chosen = files_.openFile(QString::fromLatin1(PassKeyFilter), folderToStartIn(path_), this);
    if (!chosen)
        return;
    passKeyMaterial_.clear();
    // The old material is cleared before the new read replaces it.
    passKeyMaterial_ = passKeyReader_->readPassKey(*chosen);
    // A file that gives no usable PassKey (missing, damaged, made for another volume) is not
    // announced as loaded; its material stays as read, so the login refuses it.
    if (isUnusablePassKey(passKeyMaterial_)) {
        passKeyLoaded_->hide();
        dialogs_.error(gui::translated("Error opening file"), gui::translated("Kestrova"));
        return;
    }
    dialogs_.information(gui::translated(passkey_text::Loaded), gui::translated("Kestrova"));
    passKeyLoaded_->show();
}

void KeyBoardDlg::onHide()
{
    // Hiding does not quit loop_, so exec() keeps waiting and the same run goes on when the dialog
    // is shown again.
    hide();
    emit hideRequested();
}

void KeyBoardDlg::onNoKeyboard()
{
    keys_->setNoKeyboard(noKeyboard_->isChecked());
}

bool KeyBoardDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The event is never consumed: the key still reaches its control after userTyped is emitted.
    if (event->type() == QEvent::KeyPress)
        emit userTyped();
    return QDialog::eventFilter(watched, event);
}

void KeyBoardDlg::paintEvent(QPaintEvent* event)
{
    // When the bitmap loads, it is stretched over the whole dialog; otherwise only the default
    // painting is done.
    const QPixmap background = gui::bitmap(195);
    if (!background.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(rect(), background);
    }
    QDialog::paintEvent(event);
}

}  // namespace kestrova::app
