/*
 * Names, lists and prunes timestamped backup copies of a repository file, and backupRepository
 * ties these steps together. A backup name is built from the repository file's base name and a
 * stamp made from the clock's time. Listing accepts only names of that exact shape in a folder and
 * orders them newest first by creation time. Pruning deletes every listed backup after the first
 * maximum entries. backupRepository copies the file's bytes as they are on disk, writes them
 * atomically, and then prunes.
 */
#include "repository/AutoBackup.h"

#include "repository/EventLog.h"
#include "repository/FileIO.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <sys/stat.h>

namespace kestrova {

namespace fs = std::filesystem;

namespace {

const std::string BackupPrefix = "Backup ";
const std::string BackupExtension = ".kvf";

bool isTimeStamp(const std::string& text)
{
    // Requires a month abbreviation, a two-digit day, a time with dashes in place of colons, and a
    // year of four or more digits.
    static const std::regex shape(R"((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d\d \d\d-\d\d-\d\d \d{4,})");
    return std::regex_match(text, shape);
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string inFolder(const std::string& folder, const std::string& name)
{
    // An empty folder yields the bare name, which is a path relative to the working directory.
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// When the file was made: its birth time where the file system records one, else its last
// modification.
struct timespec creationTime(const std::string& path)
{
    struct statx info {};
    // A failed statx gives time zero, which sorts that backup as the oldest, so it is among the
    // first to be pruned.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return {0, 0};
    // statx reports in stx_mask which fields the file system actually filled; some file systems
    // record no birth time.
    const struct statx_timestamp& chosen = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
    return {static_cast<time_t>(chosen.tv_sec), static_cast<long>(chosen.tv_nsec)};
}

}  // namespace

AutoBackup::AutoBackup(std::string repositoryPath, WallClock clock)
    : repositoryPath_(std::move(repositoryPath)), clock_(std::move(clock))
{
}

std::string AutoBackup::baseName() const
{
    const std::string name = fileNameOf(repositoryPath_);
    // One of our own backups: "Backup " + base + "_" + stamp + ".kvf" (the base may hold "_").
    if (name.rfind(BackupPrefix, 0) == 0 && endsWith(name, BackupExtension)) {
        const std::string middle = name.substr(BackupPrefix.size(), name.size() - BackupPrefix.size() - BackupExtension.size());
        const size_t underscore = middle.rfind('_');
        // Splitting at the last underscore and checking that the text after it is a stamp lets a
        // base containing "_" survive: "Backup my_vault_<stamp>.kvf" gives "my_vault".
        if (underscore != std::string::npos && underscore > 0 && isTimeStamp(middle.substr(underscore + 1)))
            return middle.substr(0, underscore);
    }
    // Another name holding "Backup ": the text after it up to the next "_".
    const size_t marker = name.find(BackupPrefix);
    if (marker != std::string::npos) {
        const std::string rest = name.substr(marker + BackupPrefix.size());
        const size_t underscore = rest.find('_');
        if (underscore != std::string::npos && underscore > 0)
            return rest.substr(0, underscore);
    }
    const size_t dot = name.rfind('.');
    // With no dot, or only a leading dot as in ".vault", the whole name is kept as the base.
    if (dot == std::string::npos || dot == 0)
        return name;
    return name.substr(0, dot);
}

std::string AutoBackup::makeBackupName() const
{
    // Because of baseName, backing up a backup reuses the original base, so its copies match
    // isBackupName along with the other backups.
    return BackupPrefix + baseName() + "_" + timeStamp(clock_ ? clock_() : systemTime()) + BackupExtension;
}

bool AutoBackup::isBackupName(const std::string& fileName) const
{
    const std::string start = BackupPrefix + baseName() + "_";
    // The size check requires at least one character between the prefix and the extension before
    // the stamp test runs.
    if (fileName.size() <= start.size() + BackupExtension.size() || fileName.rfind(start, 0) != 0 ||
        !endsWith(fileName, BackupExtension))
        return false;
    return isTimeStamp(fileName.substr(start.size(), fileName.size() - start.size() - BackupExtension.size()));
}

std::vector<std::string> AutoBackup::listBackups(const std::string& folder) const
{
    struct Backup {
        std::string name;
        struct timespec created;
    };
    std::vector<Backup> backups;
    std::error_code error;
    // The error_code overloads keep an unreadable folder or entry from throwing; on an error the
    // loop simply stops.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        if (!it->is_regular_file(ignored) || !isBackupName(name))
            continue;
        // The repository file itself is skipped even when its name fits the pattern, so that
        // pruning does not delete it.
        if (!repositoryPath_.empty() && fs::equivalent(it->path(), repositoryPath_, ignored))
            continue;
        backups.push_back({name, creationTime(it->path().string())});
    }
    // Equal times keep the order of the names, so the result does not depend on the folder's order.
    std::sort(backups.begin(), backups.end(), [](const Backup& a, const Backup& b) { return a.name < b.name; });
    // Sorts by seconds and then nanoseconds in descending order, so index 0 is the newest backup
    // and the tail holds the ones to prune.
    std::stable_sort(backups.begin(), backups.end(), [](const Backup& a, const Backup& b) {
        return a.created.tv_sec != b.created.tv_sec ? a.created.tv_sec > b.created.tv_sec
                                                    : a.created.tv_nsec > b.created.tv_nsec;
    });
    std::vector<std::string> names;
    for (const Backup& backup : backups)
        names.push_back(backup.name);
    return names;
}

std::vector<std::string> AutoBackup::pruneBackups(const std::string& folder, int maximum) const
{
    std::vector<std::string> deleted;
    // A negative maximum deletes nothing, while zero deletes every listed backup.
    if (maximum < 0)
        return deleted;
    const std::vector<std::string> backups = listBackups(folder);
    for (size_t i = static_cast<size_t>(maximum); i < backups.size(); ++i) {
        std::error_code error;
        // A failed removal is skipped without notice; only names actually removed are returned.
        if (fs::remove(inFolder(folder, backups[i]), error))
            deleted.push_back(backups[i]);
    }
    return deleted;
}

std::string AutoBackup::timeStamp(std::time_t time)
{
    const std::string text = ctimeText(time);
    // A text shorter than five characters gives an empty stamp, and a name built from it fails
    // isTimeStamp, so such a backup would never be listed or pruned.
    if (text.size() < 5)
        return "";
    // Drops the first four characters and the last one of that text; the replace below leaves the
    // stamp without colons.
    std::string stamp = text.substr(4, text.size() - 5);
    std::replace(stamp.begin(), stamp.end(), ':', '-');
    return stamp;
}

BackupResult backupRepository(const PasswordMap& repository, const BackupSettings& settings, WallClock clock)
{
    BackupResult result;
    // Returns the result as constructed when there is no saved file, when backups are off (a count
    // of zero or less) or when no backup folder is set.
    if (repository.filePath().empty() || settings.numBackups <= 0 || settings.backupPath.empty())
        return result;
    // The bytes come from the file on disk, not from the repository in memory, so unsaved changes
    // are not in the backup.
    const std::optional<std::string> onDisk = readWholeFile(repository.filePath());
    if (!onDisk)
        return result;
    const AutoBackup backup(repository.filePath(), std::move(clock));
    // made is set before the write, so written reports separately whether the copy was written.
    result.made = true;
    result.target = inFolder(settings.backupPath, backup.makeBackupName());
    result.written = writeFileAtomically(result.target, *onDisk);
    // Pruning runs even when the write failed, and its list of deleted names is discarded.
    backup.pruneBackups(settings.backupPath, settings.numBackups);
    return result;
}

}  // namespace kestrova
