#pragma once

#include <QDialog>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace kestrova {
class Reporter;
}

namespace kestrova::gui {

// One file of a copy: where it comes from, where it goes and, when set, the permissions it gets
// there (otherwise those of the source).
struct InstallFile {
    QString source;
    QString destination;
    std::optional<QFileDevice::Permissions> permissions;
};

// The files a copy of the program takes into `targetFolder`, in copy order: the program, the
// form filler's native host when it is beside the program, the settings file, the word list, the
// Italian marker library when it loads, and the repository file `repositoryPath` unless it is
// empty (under its own name, readable by its owner alone).
std::vector<InstallFile> installFiles(const std::string& sourceFolder, const QString& targetFolder,
                                      const std::string& repositoryPath);

// Copies files in chunks, counting the bytes copied over all of them. Each file is written to a
// temporary file beside its destination that replaces the destination only once it is complete,
// so an interrupted or failed copy leaves the old destination as it was (even when the source is
// the destination itself).
class ChunkedCopier {
public:
    static constexpr qint64 ChunkSize = 2056;
    enum class Result { Copied, SourceError, DestinationError, Stopped };
    // Called after each chunk; false stops the copy.
    using ChunkDone = std::function<bool()>;

    // The sum of the sizes of the sources that can be opened.
    static qint64 totalSize(const std::vector<InstallFile>& files);

    Result copy(const InstallFile& file, const ChunkDone& chunkDone);
    qint64 copiedBytes() const { return copied_; }

private:
    qint64 copied_ = 0;
};

// "Removable device memory installation" (dialog 217), run modally by the main window: copies the
// program and its companion files, and on request the open repository file, into the folder
// "KestrovaDozi" at the root of a removable drive, so that the program runs from there with the
// settings file beside it. The drives found are listed most recent first (1157) and the first is
// selected; "Add current repository file (*.kvf)" (1061) is offered only when a repository is
// open. OK (1) copies with the progress (1158); Cancel (2), Escape and the close box abort a
// running copy, leaving the files already copied on the drive.
class CInstallUSB : public QDialog {
    Q_OBJECT

public:
    static constexpr int DialogId = 217;
    static constexpr const char* FolderName = "KestrovaDozi";
    // The form filler's native messaging host, copied along when it is beside the program.
    static constexpr const char* NativeHostFileName = "kestrova-dozi";

    // `sourceFolder`: the program's folder; `repositoryPath`: the open repository file ("" when
    // none); `driveRoots`: the removable drives in the order they were found.
    CInstallUSB(std::string sourceFolder, std::string repositoryPath, std::vector<std::string> driveRoots,
                Reporter& reporter, QWidget* parent = nullptr);

    // Without a removable drive the user is told so and the dialog ends at once, cancelled.
    int exec() override;
    void reject() override;

    bool isInstalling() const { return installing_; }

private:
    void install();
    // Copies the files in order; false when the copy was stopped.
    bool copyAll(const std::vector<InstallFile>& files);
    void startProgress(qint64 total);
    void showProgress(qint64 copied);
    // Lets the window handle pending events (Cancel among them); false when the copy must stop.
    bool keepGoing();
    void reportCopyError();

    std::string sourceFolder_;
    std::string repositoryPath_;
    std::vector<std::string> driveRoots_;
    Reporter& reporter_;
    bool installing_ = false;
    int progressShift_ = 0;  // bytes per progress step as a power of two, for copies above 2 GiB

    QListWidget* drives_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QCheckBox* addRepository_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace kestrova::gui
