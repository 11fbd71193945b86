#pragma once

#include "repository/WallClock.h"
#include "repository/PasswordMap.h"

#include <ctime>
#include <string>
#include <vector>

namespace kestrova {

// Names and prunes the automatic backups of one repository. A backup is an ordinary repository
// file "Backup " + base name + "_" + time stamp + ".kvf" in the backup folder, e.g.
// "Backup Family_Jun 03 16-43-41 2009.kvf" for Family.kvf.
class AutoBackup {
public:
    explicit AutoBackup(std::string repositoryPath, WallClock clock = systemTime);
    virtual ~AutoBackup() = default;

    // The repository's file name without its last extension; for a repository that is itself a
    // backup, the base name of the series it belongs to, so that its copies join that series.
    std::string baseName() const;

    // The name (no folder) of a backup made now.
    std::string makeBackupName() const;

    // Whether a file name (no folder) is a backup of this repository: "Backup " + base name + "_"
    // + a time stamp + ".kvf". Backups of "Family2" are not backups of "Family".
    bool isBackupName(const std::string& fileName) const;

    // The backups of this repository in `folder`, newest first by creation time (birth time
    // where the file system keeps one, else modification time); the open repository file
    // itself is never among them.
    std::vector<std::string> listBackups(const std::string& folder) const;

    // Keeps the `maximum` newest backups of this repository in `folder` and deletes the others;
    // returns the names of the deleted files. A negative maximum deletes nothing.
    std::vector<std::string> pruneBackups(const std::string& folder, int maximum) const;

    // The asctime text without the weekday and the newline, ":" replaced by "-":
    // "Jun 03 16-43-41 2009".
    static std::string timeStamp(std::time_t time);

private:
    std::string repositoryPath_;
    WallClock clock_;
};

// The settings the backup step needs.
struct BackupSettings {
    std::string backupPath;  // the backup folder
    int numBackups = 0;      // copies to keep; automatic backup is off at 0
};

struct BackupResult {
    bool made = false;     // a backup was attempted (repository has a path, backup is on)
    bool written = false;  // the copy was written
    std::string target;    // the backup file
};

// The backup step before a change is committed: copies the repository file as it is on disk
// (which holds what any other writer saved last) to a new backup file and prunes the series to
// `numBackups` copies, the new one among them. Nothing is attempted for a repository without a
// path or without a file yet, with backup off, or without a backup folder. The status line shows
// BackupSavedStatus + target.
BackupResult backupRepository(const PasswordMap& repository, const BackupSettings& settings,
                              WallClock clock = systemTime);

inline constexpr const char* BackupSavedStatus = "Backup Repository Saved in ";

}  // namespace kestrova
