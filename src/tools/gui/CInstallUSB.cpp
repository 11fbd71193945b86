/*
 * Copies the program, its companion files and, if asked, the open repository into a folder on a
 * chosen removable drive. installFiles lists a source and a destination for each file.
 * ChunkedCopier copies one file in chunks through a save file and calls back after each chunk. The
 * dialog drives the copy on the GUI thread and pumps events between chunks, so progress repaints
 * and Cancel can clear installing_. Because events run during the copy, the dialog may be
 * destroyed midway, so a QPointer check follows every event pump.
 */
#include "tools/gui/CInstallUSB.h"

#include "controls/ControlId.h"
#include "platform/ProgramFolder.h"
#include "repository/Reporter.h"
#include "settings/CIni.h"
#include "settings/RegistryInit.h"
#include "settings/Translation.h"
#include "tools/WordList.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <limits>

namespace kestrova::gui {
namespace {

QString pathText(const std::string& path)
{
    // Paths move between bytes and QString through Qt's file-name encoding, in both directions.
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string pathBytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

}  // namespace

std::vector<InstallFile> installFiles(const std::string& sourceFolder, const QString& targetFolder,
                                      const std::string& repositoryPath)
{
    const QString source = pathText(sourceFolder) + '/';
    const QString target = targetFolder + '/';
    std::vector<InstallFile> files;
    // Files beside the program keep their names in the target folder.
    const auto addBesideProgram = [&](const QString& name) { files.push_back({source + name, target + name, {}}); };

    addBesideProgram(QString::fromLatin1(RegistryInit::ProgramFileName));
    const QString nativeHost = QString::fromLatin1(CInstallUSB::NativeHostFileName);
    // The native host is copied only when the source folder has it. The program file is always
    // listed, and its copy fails with a reported error if it is absent.
    if (QFileInfo::exists(source + nativeHost))
        addBesideProgram(nativeHost);
    // The settings file, found in any capitals, goes under the one name the copy looks for.
    files.push_back({pathText(iniFilePath(sourceFolder)), target + QString::fromLatin1(IniFileName), {}});
    // An installed copy keeps its word list in its data folder; the copy gets it beside itself.
    const QString wordList = QString::fromLatin1(WordList::FileName);
    files.push_back({pathText(platform::companionFolder(sourceFolder, WordList::FileName)) + '/' + wordList,
                     target + wordList, {}});
    // An empty name means there is no marker library, and nothing is added.
    if (const std::string marker = markerLibraryName(sourceFolder); !marker.empty())
        addBesideProgram(pathText(marker));
    if (!repositoryPath.empty()) {
        const QString repository = pathText(repositoryPath);
        // The repository keeps its file name, and its copy is readable and writable by the owner
        // only, whatever the source's permissions.
        files.push_back({repository, target + QFileInfo(repository).fileName(),
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner});
    }
    return files;
}

qint64 ChunkedCopier::totalSize(const std::vector<InstallFile>& files)
{
    qint64 total = 0;
    for (const InstallFile& file : files) {
        QFile source(file.source);
        // A file that cannot be opened adds nothing to the total; its copy later fails and is
        // reported.
        if (source.open(QIODevice::ReadOnly))
            total += source.size();
    }
    return total;
}

ChunkedCopier::Result ChunkedCopier::copy(const InstallFile& file, const ChunkDone& chunkDone)
{
    QFile source(file.source);
    if (!source.open(QIODevice::ReadOnly))
        return Result::SourceError;
    // QSaveFile writes to a temporary file and replaces the destination only on commit. A failed
    // or stopped copy therefore leaves any earlier file there untouched.
    QSaveFile destination(file.destination);
    if (!destination.open(QIODevice::WriteOnly))
        return Result::DestinationError;
    // Set on the temporary file before any byte is written (a file system without Unix
    // permissions refuses, which changes nothing there).
    destination.setPermissions(file.permissions.value_or(source.permissions()));

    // One buffer of ChunkSize bytes is reused for every read.
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(chunk.data(), ChunkSize);
        if (got < 0)
            return Result::SourceError;
        if (got == 0)
            break;
        if (destination.write(chunk.constData(), got) != got)
            return Result::DestinationError;
        // copied_ adds up across every file this copier copies, so progress covers the whole
        // install.
        copied_ += got;
        if (!chunkDone())
            return Result::Stopped;  // the unfinished copy is thrown away
    }
    return destination.commit() ? Result::Copied : Result::DestinationError;
}

CInstallUSB::CInstallUSB(std::string sourceFolder, std::string repositoryPath, std::vector<std::string> driveRoots,
                         Reporter& reporter, QWidget* parent)
    : QDialog(parent),
      sourceFolder_(std::move(sourceFolder)),
      repositoryPath_(std::move(repositoryPath)),
      driveRoots_(std::move(driveRoots)),
      reporter_(reporter)
{
    setControlId(this, DialogId, QStringLiteral("installUsbDialog"));
    setWindowTitle(QStringLiteral("Removable device memory installation"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select the removable device:"), this));
    drives_ = new QListWidget(this);
    setControlId(drives_, 1157, QStringLiteral("drives"));
    layout->addWidget(drives_);
    addRepository_ = new QCheckBox(QStringLiteral("Add current repository file (*.kvf)"), this);
    setControlId(addRepository_, 1061, QStringLiteral("addRepository"));
    layout->addWidget(addRepository_);
    progress_ = new QProgressBar(this);
    setControlId(progress_, 1158, QStringLiteral("progress"));
    progress_->setValue(0);
    layout->addWidget(progress_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = numberedButton(QStringLiteral("OK"), 1, QStringLiteral("ok"), this);
    ok_->setDefault(true);
    QPushButton* cancel = numberedButton(QStringLiteral("Cancel"), 2, QStringLiteral("cancel"), this);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Each drive goes on top of those before it: the most recently mounted comes first.
    for (const std::string& root : driveRoots_)
        drives_->insertItem(0, pathText(root));
    // Selects the top row, which holds the last entry of driveRoots_.
    drives_->setCurrentRow(0);
    // The repository option is offered only while a repository is open.
    addRepository_->setEnabled(!repositoryPath_.empty());
    ok_->setEnabled(!driveRoots_.empty());
    drives_->setEnabled(!driveRoots_.empty());

    connect(ok_, &QPushButton::clicked, this, &CInstallUSB::install);
    connect(cancel, &QPushButton::clicked, this, &CInstallUSB::reject);
}

int CInstallUSB::exec()
{
    // Without drives the dialog never shows; the result is set so that result() also reads
    // Rejected.
    if (driveRoots_.empty()) {
        reporter_.report(
            {translate("No Removable devices are detected"), translate("Kestrova Dozi"), MessageIcon::Error});
        setResult(Rejected);
        return Rejected;
    }
    return QDialog::exec();
}

void CInstallUSB::reject()
{
    // The abort is reported only while a copy runs; a plain Cancel closes silently.
    if (installing_) {
        reporter_.report({translate("Installation Aborted"), translate("Kestrova Dozi"), MessageIcon::Warning});
        installing_ = false;  // the copy stops at its next check
    }
    QDialog::reject();
}

void CInstallUSB::install()
{
    const QListWidgetItem* drive = drives_->currentItem();
    // A second click during an install, possible because events are pumped, is ignored.
    if (installing_ || !drive)
        return;
    ok_->setEnabled(false);
    installing_ = true;

    const QString root = drive->text();
    const QString folder = QDir(root).filePath(QString::fromLatin1(FolderName));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        // Nothing can be copied onto this drive: say so and let the user choose again.
        reportCopyError();
        installing_ = false;
        ok_->setEnabled(true);
        return;
    }

    const auto files =
        installFiles(sourceFolder_, folder, addRepository_->isChecked() ? repositoryPath_ : std::string());
    startProgress(ChunkedCopier::totalSize(files));
    // The copy pumps events, so the dialog may be cancelled or deleted during it; alive is checked
    // before any member is used again.
    QPointer<CInstallUSB> alive(this);
    // After a stop or a cancel, the success message is not shown and nothing more is done; a
    // cancel has already reported and rejected.
    if (!copyAll(files) || !alive || !installing_)
        return;

    // Reached even when some files failed: each failure was reported on its own and the remaining
    // files were copied.
    reporter_.report({translate("Kestrova Dozi installed in ") + pathBytes(root), translate("Kestrova Dozi"),
                      MessageIcon::Information});
    installing_ = false;
    accept();
}

bool CInstallUSB::copyAll(const std::vector<InstallFile>& files)
{
    ChunkedCopier copier;
    for (const InstallFile& file : files) {
        // Checked before each file, so a cancel between files stops before the next file is
        // opened.
        if (!keepGoing())
            return false;
        const auto result = copier.copy(file, [this, &copier] {
            showProgress(copier.copiedBytes());
            return keepGoing();
        });
        if (result == ChunkedCopier::Result::Stopped)
            return false;
        // Other failures are reported, and the install goes on with the next file.
        if (result != ChunkedCopier::Result::Copied)
            reportCopyError();
    }
    return true;
}

void CInstallUSB::startProgress(qint64 total)
{
    progressShift_ = 0;
    // QProgressBar ranges are ints, so a large total is scaled down by a power of two. A 5 GiB
    // total (5368709120 bytes) needs a shift of 2, giving a maximum of 1342177280.
    while ((total >> progressShift_) > std::numeric_limits<int>::max())
        ++progressShift_;
    progress_->setRange(0, static_cast<int>(total >> progressShift_));
    progress_->setValue(0);
}

void CInstallUSB::showProgress(qint64 copied)
{
    // copied can pass the measured total, for example when a file grows between measuring and
    // copying, so it is clamped.
    progress_->setValue(static_cast<int>(std::min<qint64>(copied >> progressShift_, progress_->maximum())));
    // repaint draws at once instead of waiting for the event loop.
    progress_->repaint();
}

bool CInstallUSB::keepGoing()
{
    QPointer<CInstallUSB> alive(this);
    // Runs pending events, among them Cancel clicks and close requests, which may delete this
    // dialog; the QPointer taken before tells whether it survived.
    QApplication::processEvents();
    return alive && installing_;
}

void CInstallUSB::reportCopyError()
{
    reporter_.report({translate("Copy Error"), translate("KestrovaDozi"), MessageIcon::Error});
}

}  // namespace kestrova::gui
