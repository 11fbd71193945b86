// The open repository's file shared with other writers (the command-line tool, a synced folder):
// every write takes the writer's turn and first merges what another writer saved since the window
// last loaded or saved the file; a change noticed on disk is merged into what the window shows.
#include "app/CVelmoraDlg.h"

#include "app/EntryForm.h"
#include "app/MainWindowTexts.h"
#include "controls/CComboBoxBold.h"
#include "controls/CColorEdit.h"
#include "controls/CSerializedTreeCtrl.h"
#include "controls/StoredText.h"
#include "repository/EventLog.h"
#include "repository/FileIO.h"
#include "repository/PasswordMap.h"
#include "repository/RepositoryMerge.h"
#include "tools/gui/ListAppDlg.h"
#include "settings/Translation.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QTimer>

#include <vector>

namespace kestrova::app {
namespace {

// A change noticed while another writer still holds its turn is looked at again after this time.
constexpr int BusyRetryMilliseconds = 500;

}  // namespace

void CVelmoraDlg::rememberRepositoryFile()
{
    // Only content loaded from the file or saved into it is a merge base; a repository that has
    // neither (new, or about to be logged into) has nothing to compare.
    const std::string path = repository_ ? repository_->filePath() : std::string();
    if (path.empty() || !repository_->serialisedText() || !canOpenForReading(path))
        knownFile_.forget();
    else
        knownFile_.remember(path, repository_->serialisedText());
    watchRepositoryFile();
}

void CVelmoraDlg::watchRepositoryFile()
{
    if (!fileWatcher_.files().isEmpty())
        fileWatcher_.removePaths(fileWatcher_.files());
    if (!fileWatcher_.directories().isEmpty())
        fileWatcher_.removePaths(fileWatcher_.directories());
    if (!knownFile_.isKnown())
        return;
    // A writer that replaces the file renames a new one over it: the folder tells of that too.
    const QString file = gui::fromStoredText(knownFile_.path());
    fileWatcher_.addPath(file);
    fileWatcher_.addPath(QFileInfo(file).absolutePath());
}

bool CVelmoraDlg::beginRepositoryWrite()
{
    const std::string path = repository_->filePath();
    WriterLock lock = WriterLock::acquire(path);
    if (!lock && lock.failure() == WriterLock::Failure::Busy) {
        services_.dialogs.error(translated("The repository is busy: another program is saving it. Nothing was saved; "
                                           "try again."),
                                translated("Error"));
        return false;
    }
    // Without a lock file (a folder that takes no new file) the write goes on; it fails as any
    // write there would.
    if (knownFile_.isKnown() && knownFile_.path() == path && canOpenForReading(path) && knownFile_.changedOnDisk() &&
        mergeFromDisk() == DiskMerge::DoesNotOpen) {
        services_.dialogs.error(translated("The repository file was changed by another program and does not open with "
                                           "this passphrase any more. Your data is kept; nothing was saved."),
                                translated("Error"));
        log("SAVE ERROR: the repository file changed and does not open with this passphrase.");
        return false;
    }
    writeTurn_ = std::move(lock);
    return true;
}

void CVelmoraDlg::endRepositoryWrite()
{
    rememberRepositoryFile();
    writeTurn_.reset();
}

CVelmoraDlg::DiskMerge CVelmoraDlg::mergeFromDisk()
{
    const std::string& path = knownFile_.path();
    PasswordMap theirs(path, repository_->cipher());
    LoadResult loaded;
    try {
        loaded = theirs.load(repository_->passphrase());
    } catch (const std::exception&) {
    }
    if (!loaded.records(repository_->passphrase()))
        return DiskMerge::DoesNotOpen;
    // The merge may remove nodes of the tree the view shows: the view is told around it.
    MergeReport report;
    ui_.tree->changeTree([&] { report = mergeThreeWay(knownFile_.base(), *repository_, theirs, services_.clock()); });
    // What is on disk now is the common ground of the next comparison.
    knownFile_.remember(path, theirs.serialisedText());
    watchRepositoryFile();
    if (report.empty())
        return DiskMerge::Merged;
    showMergedRepository();
    // An open repository editor keeps its working copy, which it hands back later: the
    // applications the merge brought or took go into it and out of it too.
    for (const std::vector<std::string>* names : {&report.added, &report.conflicts})
        for (const std::string& name : *names)
            editor_->addApplication(name);
    for (const std::string& name : report.removed)
        editor_->removeApplication(name);
    const std::string summary = report.summary();
    ui_.setStatus(gui::fromStoredText(summary));
    EventLog::instance().append(summary);
    return DiskMerge::Merged;
}

void CVelmoraDlg::showMergedRepository()
{
    const int chosen = ui_.favourites->currentIndex();
    showFavourites();
    ui_.favourites->setCurrentIndex(chosen < ui_.favourites->count() ? chosen : 0);
    // A shown entry that another writer changed is shown as it is now; a deleted one goes.
    const QString shown = ui_.name->text();
    if (!form_->isModified() && !ui_.editCheck->isChecked() && !shown.isEmpty()) {
        if (repository_->hasApplication(gui::toStoredText(shown)))
            form_->showEntry(shown);
        else
            form_->clear();
    }
}

void CVelmoraDlg::onRepositoryFileChanged()
{
    // A file renamed over the watched one ends its watch: it starts again on the new file.
    if (knownFile_.isKnown() && fileWatcher_.files().isEmpty() && canOpenForReading(knownFile_.path()))
        fileWatcher_.addPath(gui::fromStoredText(knownFile_.path()));
    if (!repository_ || !knownFile_.isKnown() || knownFile_.path() != repository_->filePath() || writeTurn_ ||
        !canOpenForReading(knownFile_.path()) || !knownFile_.changedOnDisk())
        return;
    // Unsaved edits are merged at their save; a locked or concealed window merges after the unlock.
    if (isLocked() || isConcealed() || isLoginDialogOpen() || form_->isModified())
        return;
    WriterLock lock = WriterLock::acquire(knownFile_.path(), std::chrono::milliseconds(0));
    if (!lock) {
        QTimer::singleShot(BusyRetryMilliseconds, this, &CVelmoraDlg::onRepositoryFileChanged);
        return;
    }
    if (mergeFromDisk() == DiskMerge::DoesNotOpen)
        ui_.setStatus(translated("The repository file was changed by another program and does not open with this "
                                 "passphrase any more."));
}

}  // namespace kestrova::app
