#pragma once

#include "app/FileDialogs.h"
#include "platform/VolumeInfo.h"
#include "repository/PassKey.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace kestrova {
class PasswordMap;
}

namespace kestrova::app {

class UserDialogs;

// What the PassKey dialog needs of the main window.
class PassKeyHost {
public:
    virtual ~PassKeyHost() = default;
    // The repository is about to be written with its new PassKey state: the automatic backup,
    // and the writer's turn for its file as for every save of the window. False when nothing may
    // be written (the window has said why).
    virtual bool prepareRepositorySave() = 0;
    // The write is over, done or not: the turn ends.
    virtual void finishRepositorySave() = 0;
    // A text for the status line.
    virtual void showStatus(const QString& text) = 0;
};

// The "Pass Key" dialog (dialog 176): makes a PassKey file for the open repository.
//
// Hardware binding (1061), "Invalidate Old PassKeys" (1146), the access mode AND (1017) or OR
// (1018), and the file to create (1089), typed or chosen with "Browse" (1022). "Generate" (1)
// writes the PassKey, sets the repository's access mode, saves the repository, shows
// "Passkey generated. Repository Saved." in the status line, logs it, tells the user where the
// file is and how to use it, and closes the dialog. A refused or failed generation leaves the
// repository as it was, says why and keeps the dialog open. "Cancel" (2) changes nothing.
// Like every dialog layout, its texts stay English in both languages; the messages are
// translated.
class PassKeyDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int DialogId = 176;
    static constexpr const char* Filter = "PassKey Files (*.pkf)|*.pkf|All Files (*.*)|*.*||";
    // The extension the chooser adds to a name typed without one.
    static constexpr const char* DefaultExtension = "pkf";

    // The access mode starts as the repository's current one.
    PassKeyDlg(PasswordMap& repository, PassKeyHost& host, UserDialogs& dialogs, FileDialogs& files,
               const platform::VolumeInfo& volumes = platform::systemVolumeInfo(), QWidget* parent = nullptr);

private:
    void onBrowse();
    // Browse starts in the folder of the path in the edit, else in the repository's.
    std::string startFolder() const;
    void onGenerate();
    PassKeyRequest request() const;
    void reportFailure(PassKeyGeneration::Status status);
    void reportGenerated(const PassKeyRequest& request, const PassKeyGeneration& generation);

    PasswordMap& repository_;
    PassKeyHost& host_;
    UserDialogs& dialogs_;
    FileDialogs& files_;
    const platform::VolumeInfo& volumes_;
    QCheckBox* hardwareBound_ = nullptr;
    QCheckBox* invalidateOld_ = nullptr;
    QRadioButton* andMode_ = nullptr;
    QLineEdit* pathEdit_ = nullptr;
};

}  // namespace kestrova::app
