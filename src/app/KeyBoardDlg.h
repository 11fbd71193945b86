#pragma once

#include "app/FileDialogs.h"
#include "app/UserDialogs.h"
#include "repository/SecureBuffer.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QEventLoop;
class QLineEdit;
class QPushButton;

namespace kestrova {
class PassKey;
}

namespace kestrova::gui {
class CButtonST;
class CColorStatic;
class CSecureEdit;
}  // namespace kestrova::gui

namespace kestrova::app {

class SoftKeys;

// The login dialog (dialog 131): the repository file, the passphrase typed on the physical or the
// on-screen keyboard, and an optional PassKey file. At first access it offers "Change File",
// "PassKey", "New" (start with a new repository) and "X" (hide to the tray); for an unlock it
// offers only the passphrase and "Cancel".
//
// Run it with exec(): it returns 1 for OK and 2 for "New" / "Cancel" (also for Escape and the
// window's close box). Unlike a plain QDialog, hiding the dialog while it runs (the start-up
// timer, "X", a lock) does not end the run: exec() returns only when a button ends it, so the
// dialog can be shown again from the tray and the login goes on.
//
// The dialog is always shown when a run starts, and a minimised login stays on the taskbar: it
// never hides by itself, so a login can never be left running where nobody can reach it.
class KeyBoardDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int DialogId = 131;
    static constexpr int ResultOk = 1;
    static constexpr int ResultNewOrCancel = 2;

    static constexpr const char* RepositoryFilter = "Kestrova Files (*.kvf)|*.kvf|All Files (*.*)|*.*||";
    static constexpr const char* PassKeyFilter = "PassKey Files (*.pkf)|*.pkf|All Files (*.*)|*.*||";
    // The edition label (1162).
    static constexpr const char* EditionText = "Kestrova for Linux";

    // The start-up login (repository file, PassKey, hide, "New") or the passphrase alone of an
    // unlock or of opening another repository ("Cancel").
    enum class Purpose { FirstAccess, PassphraseOnly };

    KeyBoardDlg(UserDialogs& dialogs, FileDialogs& files, Purpose purpose, QWidget* mainWindow = nullptr);
    ~KeyBoardDlg() override;

    void setRepositoryPath(const std::string& path);
    std::string repositoryPath() const { return path_; }
    // The passphrase entered with OK ("" after "New" / "Cancel"), as stored text (UTF-8).
    std::string_view passphrase() const { return passphrase_; }
    // What the PassKey file gave (PassKey::readPassKey), "" when none was loaded.
    std::string_view passKeyMaterial() const { return passKeyMaterial_; }
    // Overwrites and forgets what was entered (passphrase, PassKey material, typed text), once the
    // window has used it: the dialog object lives on, the secrets should not.
    void forgetEntered();
    // Set at construction for the first access; the first run clears it, so a later run of the
    // same dialog behaves as an unlock.
    bool isFirstAccess() const { return firstAccess_; }
    // The last run started as a first access (file and PassKey choice offered).
    bool wasShownAtFirstAccess() const { return shownAtFirstAccess_; }
    // A run has started and no button has ended it yet (the dialog may be hidden meanwhile).
    bool isOpen() const { return open_; }

    // Reads PassKey files with `reader` (by default one over the system's volumes); tests give
    // one over fake volumes. The reader must outlive the dialog.
    void setPassKeyReader(const PassKey& reader) { passKeyReader_ = &reader; }

    int exec() override;
    void done(int result) override;
    // Escape and the close box act as "New" / "Cancel".
    void reject() override;

signals:
    // The user touched the login: a key, a change of the edit, a file or PassKey choice. The main
    // window stops its start-up timer 1, so the login stays on screen.
    void userTyped();
    // "X": this dialog has hidden itself; the main window hides too (the program stays in the
    // tray) and shows the login again from there.
    void hideRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    void initialiseRun();
    void showPath();
    void onOk();
    void onNewOrCancel();
    void onChangeFile();
    void onPassKey();
    void onHide();
    void onNoKeyboard();

    UserDialogs& dialogs_;
    FileDialogs& files_;
    const PassKey* passKeyReader_ = nullptr;

    gui::CSecureEdit* edit_ = nullptr;
    SoftKeys* keys_ = nullptr;
    QCheckBox* noKeyboard_ = nullptr;
    QLineEdit* pathEdit_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* changeFileButton_ = nullptr;
    QPushButton* passKeyButton_ = nullptr;
    QPushButton* hideButton_ = nullptr;
    gui::CColorStatic* passKeyLoaded_ = nullptr;
    gui::CColorStatic* edition_ = nullptr;

    SecureBuffer passphrase_;
    SecureBuffer passKeyMaterial_;
    std::string path_;
    bool firstAccess_;
    bool open_ = false;
    bool shownAtFirstAccess_ = false;
    QEventLoop* loop_ = nullptr;
};

}  // namespace kestrova::app
