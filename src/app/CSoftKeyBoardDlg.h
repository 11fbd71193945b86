#pragma once

#include "app/UserDialogs.h"
#include "repository/SecureBuffer.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QPushButton;

namespace kestrova::gui {
class CSecureEdit;
}

namespace kestrova::app {

class SoftKeys;

// What the soft keyboard and the passphrase change need of the main window.
class SoftKeyboardHost {
public:
    virtual ~SoftKeyboardHost() = default;
    // The passphrase of the open repository ("" for a new repository without one).
    virtual SecureBuffer repositoryPassphrase() const = 0;
    // Saves the repository with `passphrase` as its new passphrase (no new-repository question);
    // false when it could not be saved (the window has told the user why).
    virtual bool saveWithPassphrase(std::string_view passphrase) = 0;
    // The strength calculator window, showing the strength of `password`.
    virtual void showStrengthFor(const std::string& password) = 0;
    virtual void hideStrength() = 0;
    // The password typed here becomes the shown entry's password (in edit mode only).
    virtual void setPasswordFromOtherWindow(const std::string& password) = 0;
};

// The modeless dialog 195 of the main window, made once and reused, in one of two modes:
// - the soft keyboard: a value typed on the on-screen keys only (at most 32 characters), handed
//   to the entry form's password with "Copy";
// - the passphrase change: the old passphrase (skipped for a repository without one), the new one
//   (at least 4 characters) and its confirmation; then the repository is saved with it.
// setMode() prepares the dialog; the caller then show()s it.
class CSoftKeyBoardDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int DialogId = 195;
    static constexpr int MaxLength = 32;
    static constexpr int MinPassphraseLength = 4;

    enum class Mode { PassphraseChange = 1, SoftKeyboard = 2 };

    CSoftKeyBoardDlg(UserDialogs& dialogs, SoftKeyboardHost& host, QWidget* parent = nullptr);
    ~CSoftKeyBoardDlg() override;

    // Prepares the dialog for `mode`; a passphrase change starts again at its first step.
    void setMode(Mode mode);
    // Mode 3 until the first setMode().
    int mode() const { return mode_; }

    // Steps of the passphrase change.
    bool isOldPassphraseVerified() const { return verified_; }
    bool isConfirming() const { return confirming_; }

    // Escape and the close box act as "Cancel".
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void onOk();
    void onCancel();
    void onCopy();
    void onNoKeyboard();
    void changePassphrase(const std::string& typed);
    void resetChange();
    void closeChange();

    UserDialogs& dialogs_;
    SoftKeyboardHost& host_;

    gui::CSecureEdit* edit_ = nullptr;
    SoftKeys* keys_ = nullptr;
    QCheckBox* noKeyboard_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;

    int mode_ = 3;
    bool verified_ = false;
    bool confirming_ = false;
    bool shownBefore_ = false;
    std::string firstNewPassphrase_;
};

}  // namespace kestrova::app
