#include "app/PassKeyDlg.h"

#include "app/MainWindowTexts.h"
#include "app/UserDialogs.h"
#include "controls/ControlId.h"
#include "controls/StoredText.h"
#include "repository/EventLog.h"
#include "repository/PasswordMap.h"
#include "settings/Translation.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <filesystem>

namespace kestrova::app {
namespace {

// Where the user is told to find the device of a hardware PassKey: its mount point and its
// file-system name.
QString deviceName(const platform::VolumeIdentity& volume)
{
    return gui::fromStoredText(volume.mountPoint) + QStringLiteral(" (") + gui::fromStoredText(volume.fileSystemName) +
           QStringLiteral(")");
}

// Where the PassKey is and how to use it, joined from the translated parts.
QString generatedMessage(const PassKeyRequest& request, const PassKeyGeneration& generation)
{
    QString text = translated(passkey_text::GeneratedIn) + gui::fromStoredText(request.path) + QLatin1Char('\n');
    if (request.hardwareBound)
        text += translated(passkey_text::BoundTo) + deviceName(generation.volume) + QLatin1Char('\n');
    else
        text += translated(passkey_text::AnyDevice);
    text += translated(request.andMode ? passkey_text::AndUse : passkey_text::OrUse);
    return text;
}

}  // namespace

PassKeyDlg::PassKeyDlg(PasswordMap& repository, PassKeyHost& host, UserDialogs& dialogs, FileDialogs& files,
                       const platform::VolumeInfo& volumes, QWidget* parent)
    : QDialog(parent), repository_(repository), host_(host), dialogs_(dialogs), files_(files), volumes_(volumes)
{
    gui::setControlId(this, DialogId, QStringLiteral("passKeyDialog"));
    setWindowTitle(QStringLiteral("Pass Key"));
    auto* layout = new QVBoxLayout(this);

    hardwareBound_ = new QCheckBox(QStringLiteral("Hardware PassKey (USB/Removable devices)"), this);
    gui::setControlId(hardwareBound_, 1061, QStringLiteral("hardwarePassKey"));
    layout->addWidget(hardwareBound_);
    auto* hardwareNote =
        new QLabel(QStringLiteral("The PassKey file is valid only if it is opened in the device where it is created"), this);
    hardwareNote->setObjectName(QStringLiteral("hardwarePassKeyDescription"));
    hardwareNote->setBuddy(hardwareBound_);
    hardwareNote->setContentsMargins(hardwareBound_->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6, 0, 0, 0);
    layout->addWidget(hardwareNote);

    invalidateOld_ = new QCheckBox(QStringLiteral("Invalidate Old PassKeys"), this);
    gui::setControlId(invalidateOld_, 1146, QStringLiteral("invalidateOldPassKeys"));
    layout->addWidget(invalidateOld_);

    // The two radios share this dialog as parent, so they form one exclusive group.
    andMode_ = new QRadioButton(QStringLiteral("PassKey file AND Passphrase "), this);
    gui::setControlId(andMode_, 1017, QStringLiteral("passKeyAndPassphrase"));
    layout->addWidget(andMode_);
    auto* orMode = new QRadioButton(QStringLiteral("PassKey file OR Passphrase "), this);
    gui::setControlId(orMode, 1018, QStringLiteral("passKeyOrPassphrase"));
    layout->addWidget(orMode);
    (repository_.lockFlag() ? andMode_ : orMode)->setChecked(true);

    // The file to create: the label above the edit, "Browse" beside it.
    auto* pathGrid = new QGridLayout;
    auto* pathLabel = new QLabel(QStringLiteral("Create PassKey file here:"), this);
    pathLabel->setObjectName(QStringLiteral("passKeyPathLabel"));
    pathGrid->addWidget(pathLabel, 0, 0, 1, 2);
    pathEdit_ = new QLineEdit(this);
    gui::setControlId(pathEdit_, 1089, QStringLiteral("passKeyPath"));
    pathEdit_->setMinimumWidth(320);
    pathLabel->setBuddy(pathEdit_);
    pathGrid->addWidget(pathEdit_, 1, 0);
    auto* browse = gui::numberedButton(QStringLiteral("Browse"), 1022, QStringLiteral("browse"), this);
    pathGrid->addWidget(browse, 1, 1);
    layout->addLayout(pathGrid);
    connect(browse, &QPushButton::clicked, this, &PassKeyDlg::onBrowse);

    // "Generate" closes the dialog only when the PassKey has been made, so it is no accepting
    // button of the box.
    auto* buttonBox = new QDialogButtonBox(this);
    auto* generate = gui::numberedButton(QStringLiteral("Generate"), 1, QStringLiteral("generate"), this);
    generate->setDefault(true);
    buttonBox->addButton(generate, QDialogButtonBox::ActionRole);
    buttonBox->addButton(gui::numberedButton(QStringLiteral("Cancel"), 2, QStringLiteral("cancel"), this),
                         QDialogButtonBox::RejectRole);
    layout->addWidget(buttonBox);
    connect(generate, &QPushButton::clicked, this, &PassKeyDlg::onGenerate);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void PassKeyDlg::onBrowse()
{
    const std::optional<std::string> chosen =
        files_.saveFile(QString::fromLatin1(Filter), QString::fromLatin1(DefaultExtension), startFolder(), this);
    if (chosen)
        pathEdit_->setText(gui::fromStoredText(*chosen));
}

std::string PassKeyDlg::startFolder() const
{
    const std::string typed = gui::toStoredText(pathEdit_->text());
    return folderToStartIn(typed.empty() ? repository_.filePath() : typed);
}

PassKeyRequest PassKeyDlg::request() const
{
    PassKeyRequest request;
    request.path = gui::toStoredText(pathEdit_->text());
    request.hardwareBound = hardwareBound_->isChecked();
    request.invalidateOld = invalidateOld_->isChecked();
    request.andMode = andMode_->isChecked();
    return request;
}

void PassKeyDlg::onGenerate()
{
    const PassKeyRequest passKey = request();
    // A file named relative to the program's working folder would land where the user cannot
    // tell; an empty or relative name is refused before anything is backed up or written.
    if (!std::filesystem::path(passKey.path).is_absolute()) {
        reportFailure(PassKeyGeneration::Status::InvalidFileName);
        return;
    }
    if (!host_.prepareRepositorySave())
        return;
    const PassKeyGeneration generation = generatePassKey(repository_, passKey, volumes_);
    host_.finishRepositorySave();
    if (generation.status != PassKeyGeneration::Status::Generated) {
        reportFailure(generation.status);
        return;
    }
    reportGenerated(passKey, generation);
    accept();
}

// A failed save says so as every save of the window does; a PassKey that could not be written
// has a file name that does not work.
void PassKeyDlg::reportFailure(PassKeyGeneration::Status status)
{
    if (status == PassKeyGeneration::Status::SaveFailed) {
        dialogs_.error(translated(passkey_text::SaveError), translated("Error"));
        return;
    }
    dialogs_.error(translated(status == PassKeyGeneration::Status::InvalidVolume ? passkey_text::InvalidVolume
                                                                                 : passkey_text::InvalidFileName));
}

void PassKeyDlg::reportGenerated(const PassKeyRequest& request, const PassKeyGeneration& generation)
{
    host_.showStatus(translated(passkey_text::Generated));
    EventLog::instance().append(translate(passkey_text::Generated));
    dialogs_.information(generatedMessage(request, generation));
}

}  // namespace kestrova::app
