/*
 * Tests automatic backups: names "Backup <base>_<stamp>.kvf" built from the repository path and a
 * clock, the test for which files belong to a repository's series, listing by creation time,
 * pruning to a count, and backupRepository, which copies the saved file and prunes. The Backups
 * fixture saves a repository "Family" with one application into a temporary folder beside an empty
 * backup folder; tests pass a fixed clock so the backup names are known in advance.
 */
#include "repository/AutoBackup.h"
#include "support/LocalTime.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

using kestrova::AutoBackup;
using kestrova::BackupSettings;
using kestrova::Cipher;
using kestrova::PasswordMap;
using kestrova::test::readFile;
using kestrova::test::localTime;
using kestrova::test::TempDir;
using kestrova::test::writeFile;
namespace fs = std::filesystem;

namespace {

// Every backup made with this clock is named "..._Jun 03 16-43-41 2009.kvf".
const std::time_t June3 = localTime(2009, 6, 3, 16, 43, 41);

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorting makes the result independent of the order in which the directory is read.
    std::sort(names.begin(), names.end());
    return names;
}

// Files made one after another get distinct creation times: file-system clocks tick coarsely.
void createInOrder(const std::string& folder, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        writeFile(folder + "/" + name, "old backup " + name);
        // The pause gives each file a later creation time than the one before, so "newest" is well
        // defined.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

// A saved repository "Family" and a backup folder.
class Backups : public ::testing::Test {
protected:
    Backups()
    {
        fs::create_directory(backupFolder);
        repository.setPassphrase("secret");
        repository.addApplication("Mail", {"ann", "pw", "", "", "", ""});
        EXPECT_TRUE(repository.save());
    }

    TempDir dir;
    std::string backupFolder = dir.file("backups");
    // Declared after dir, so the file path is already valid; the constructor body then saves it.
    PasswordMap repository{dir.file("Family.kvf"), Cipher::TripleDes};
};

}  // namespace

// Cases: the base is the file name cut at its last dot, except that ".kvf" alone stays whole. For
// a name starting with "Backup ", the base is what follows it, up to the last "_" for backup names
// ("My_Family") or the next "_" otherwise ("Family_copy" gives "Family"). "Backup plan.kvf" has no
// "_" and keeps its whole stem.
TEST(BackupNames, AreBackupBaseNameAndAsctimeStamp)
{
    const struct {
        const char* repository;
        const char* base;
    } cases[] = {
        {"/data/Family.kvf", "Family"},
        {"Family.kvf", "Family"},
        {"/data/Family.old.kvf", "Family.old"},  // cut before the last dot
        {"/data.d/Family", "Family"},            // dots of folders do not count
        {"/data/.kvf", ".kvf"},
        // A backup that is open joins its own series, whatever its base holds.
        {"/backups/Backup Family_Jan 01 00-00-00 2009.kvf", "Family"},
        {"/backups/Backup My_Family_Dec 24 18-30-00 2011.kvf", "My_Family"},
        {"/backups/Backup Backup plan_Dec 24 18-30-00 2011.kvf", "Backup plan"},
        // Other names holding "Backup ": the text after it up to the next "_".
        {"/data/Backup Family_copy.kvf", "Family"},
        {"/data/Backup plan.kvf", "Backup plan"},
        // "Backup " in a folder does not count.
        {"/Backup stuff/Family.kvf", "Family"},
        {"/Backup stuff_1/Family.kvf", "Family"},
    };
    for (const auto& c : cases) {
        const AutoBackup backup(c.repository, [] { return June3; });
        EXPECT_EQ(backup.baseName(), c.base) << c.repository;
        // The name is "Backup " plus the base plus "_", the time stamp and ".kvf".
        EXPECT_EQ(backup.makeBackupName(), std::string("Backup ") + c.base + "_Jun 03 16-43-41 2009.kvf") << c.repository;
    }
    // The stamp is month, two-digit day, hours-minutes-seconds with dashes, then year: 2021-01-09
    // 07:05:03 gives "Jan 09 07-05-03 2021".
    EXPECT_EQ(AutoBackup::timeStamp(localTime(2021, 1, 9, 7, 5, 3)), "Jan 09 07-05-03 2021");
    EXPECT_EQ(AutoBackup::timeStamp(localTime(1999, 12, 31, 23, 59, 59)), "Dec 31 23-59-59 1999");
}

TEST(BackupNames, SeriesHoldsOnlyThisRepositorysBackups)
{
    const AutoBackup family("/data/Family.kvf");
    EXPECT_TRUE(family.isBackupName("Backup Family_Jun 03 16-43-41 2009.kvf"));
    // Rejected names: another base, extra text after the base, no "_", an empty or non-stamp
    // suffix, a trailing extension, a one-digit day, no prefix, and a shorter base.
    for (const char* other : {"Backup Family2_Jun 03 16-43-41 2009.kvf", "Backup Family_old_Jun 03 16-43-41 2009.kvf",
                              "Backup Family copy.kvf", "Backup Family_.kvf", "Backup Family_notes.kvf",
                              "Backup Family_Jun 03 16-43-41 2009.kvf.txt", "Backup Family_Jun 3 16-43-41 2009.kvf",
                              "Family.kvf", "Backup Fam_Jun 03 16-43-41 2009.kvf"})
        EXPECT_FALSE(family.isBackupName(other)) << other;
}

TEST_F(Backups, KeepTheNewestCopiesOfTheSeries)
{
    // Four old backups and a count of 3: the new backup counts too, so the five shrink to three
    // and Jan and Feb go.
    createInOrder(backupFolder, {"Backup Family_Jan 01 10-00-00 2009.kvf", "Backup Family_Feb 01 10-00-00 2009.kvf",
                                 "Backup Family_Mar 01 10-00-00 2009.kvf", "Backup Family_Apr 01 10-00-00 2009.kvf"});
    // Neighbours that are not backups of Family stay, whatever their age.
    for (const char* name : {"Backup Family2_Jan 01 10-00-00 2009.kvf", "Backup Family copy.kvf", "notes.txt"})
        writeFile(backupFolder + "/" + name, "keep");
    // The pause puts the new backup's creation time after all the old files.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));

    const auto result = kestrova::backupRepository(repository, BackupSettings{backupFolder, 3}, [] { return June3; });
    EXPECT_TRUE(result.made);
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.target, backupFolder + "/Backup Family_Jun 03 16-43-41 2009.kvf");
    EXPECT_EQ(filesIn(backupFolder),
              (std::vector<std::string>{"Backup Family copy.kvf", "Backup Family2_Jan 01 10-00-00 2009.kvf",
                                        "Backup Family_Apr 01 10-00-00 2009.kvf",
                                        "Backup Family_Jun 03 16-43-41 2009.kvf",
                                        "Backup Family_Mar 01 10-00-00 2009.kvf", "notes.txt"}));

    // The backup is the repository as the next save writes it.
    PasswordMap copy(result.target, Cipher::TripleDes);
    EXPECT_TRUE(copy.load("secret").records("secret"));
    EXPECT_EQ(copy.getApplication("Mail").password, "pw");
    // The backup is a byte copy, so it carries the repository's own identifier.
    EXPECT_EQ(copy.identifier(), repository.identifier());
}

TEST_F(Backups, OrderIsByCreationTime)
{
    createInOrder(backupFolder, {"Backup Family_Jan 01 10-00-00 2009.kvf", "Backup Family_Feb 01 10-00-00 2009.kvf"});
    const std::string older = backupFolder + "/Backup Family_Jan 01 10-00-00 2009.kvf";
    // Touch the older one later: its content time moves, its creation does not.
    fs::last_write_time(older, fs::file_time_type::clock::now() + std::chrono::hours(1));

    struct statx info {};
    // statx asks for the birth time; stx_mask shows whether the file system provided one.
    ASSERT_EQ(::statx(AT_FDCWD, older.c_str(), 0, STATX_BTIME, &info), 0);
    const AutoBackup backup(repository.filePath());
    const auto listed = backup.listBackups(backupFolder);
    // With birth times, the list is newest first even though Jan's modification time is an hour
    // ahead, and pruning to one removes Jan and returns its name.
    if (info.stx_mask & STATX_BTIME) {
        EXPECT_EQ(listed, (std::vector<std::string>{"Backup Family_Feb 01 10-00-00 2009.kvf",
                                                    "Backup Family_Jan 01 10-00-00 2009.kvf"}));
        EXPECT_EQ(backup.pruneBackups(backupFolder, 1), std::vector<std::string>{"Backup Family_Jan 01 10-00-00 2009.kvf"});
    } else {
        // Without birth times the modification time stands in for the creation.
        EXPECT_EQ(listed, (std::vector<std::string>{"Backup Family_Jan 01 10-00-00 2009.kvf",
                                                    "Backup Family_Feb 01 10-00-00 2009.kvf"}));
    }
}

TEST_F(Backups, PruneLimits)
{
    createInOrder(backupFolder, {"Backup Family_Jan 01 10-00-00 2009.kvf", "Backup Family_Feb 01 10-00-00 2009.kvf"});
    const AutoBackup backup(repository.filePath());
    // A count equal to the number of backups, a negative count and a missing folder remove
    // nothing; a count of 0 removes both and returns them.
    EXPECT_TRUE(backup.pruneBackups(backupFolder, 2).empty());
    EXPECT_TRUE(backup.pruneBackups(backupFolder, -1).empty());
    EXPECT_TRUE(backup.pruneBackups(dir.file("no-such-folder"), 0).empty());
    EXPECT_EQ(backup.pruneBackups(backupFolder, 0).size(), 2u);
    EXPECT_TRUE(filesIn(backupFolder).empty());
}

TEST_F(Backups, NoBackupWithoutPathCountOrFolder)
{
    PasswordMap unnamed("", Cipher::TripleDes);
    unnamed.setPassphrase("secret");
    // No path, a count of 0 or below, or an empty folder means no backup is made and nothing is
    // written.
    EXPECT_FALSE(kestrova::backupRepository(unnamed, {backupFolder, 3}).made);
    EXPECT_FALSE(kestrova::backupRepository(repository, {backupFolder, 0}).made);
    EXPECT_FALSE(kestrova::backupRepository(repository, {backupFolder, -1}).made);
    EXPECT_FALSE(kestrova::backupRepository(repository, {"", 3}).made);
    EXPECT_TRUE(filesIn(backupFolder).empty());

    // A backup folder that does not exist: attempted, not written, nothing else happens.
    const auto result = kestrova::backupRepository(repository, {dir.file("missing"), 3});
    // Made but not written, and the missing folder is not created.
    EXPECT_TRUE(result.made);
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(fs::exists(dir.file("missing")));
}

TEST_F(Backups, SameSecondReplacesTheBackup)
{
    // A trailing slash on the folder still gives a single "/" in the target.
    const auto first = kestrova::backupRepository(repository, {backupFolder + "/", 5}, [] { return June3; });
    EXPECT_EQ(first.target, backupFolder + "/Backup Family_Jun 03 16-43-41 2009.kvf");
    repository.addApplication("Bank", {"ann", "1234", "", "", "", ""});
    ASSERT_TRUE(repository.save());
    const auto second = kestrova::backupRepository(repository, {backupFolder, 5}, [] { return June3; });
    // The same clock second gives the same name, so the second backup overwrites the first and
    // holds both applications.
    EXPECT_EQ(second.target, first.target);
    EXPECT_EQ(filesIn(backupFolder).size(), 1u);
    PasswordMap copy(second.target, Cipher::TripleDes);
    EXPECT_TRUE(copy.load("secret").records("secret"));
    EXPECT_EQ(copy.entryCount(), 2);
}

TEST_F(Backups, TheBackupHoldsTheFileAsOnDiskNotTheUnsavedChanges)
{
    // Another writer saved last: the backup must hold its content, which the next save replaces.
    PasswordMap other(repository.filePath(), Cipher::TripleDes);
    ASSERT_TRUE(other.load("secret").records("secret"));
    other.addApplication("Saved elsewhere", {"u", "p", "", "", "", ""});
    ASSERT_TRUE(other.save());
    repository.addApplication("Unsaved", {"u", "p", "", "", "", ""});

    // The backup copies the file on disk, so it holds the other writer's application but not this
    // map's unsaved one.
    const auto backup = kestrova::backupRepository(repository, {backupFolder, 5}, [] { return June3; });
    ASSERT_TRUE(backup.written);
    PasswordMap copy(backup.target, Cipher::TripleDes);
    ASSERT_TRUE(copy.load("secret").records("secret"));
    EXPECT_TRUE(copy.hasApplication("Saved elsewhere"));
    EXPECT_FALSE(copy.hasApplication("Unsaved"));

    // A repository whose file does not exist yet has nothing to back up.
    PasswordMap unsaved(backupFolder + "/../New.kvf", Cipher::TripleDes);
    // No file exists at this path yet, so no backup is made.
    EXPECT_FALSE(kestrova::backupRepository(unsaved, {backupFolder, 5}, [] { return June3; }).made);
}

TEST_F(Backups, AnOpenBackupJoinsItsSeriesAndIsNeverPruned)
{
    createInOrder(backupFolder, {"Backup Family_Jan 01 10-00-00 2009.kvf", "Backup Family_Feb 01 10-00-00 2009.kvf"});
    const std::string open = backupFolder + "/Backup Family_Jan 01 10-00-00 2009.kvf";
    // A map opened from a backup file has base "Family", so it belongs to the same series.
    PasswordMap backupRepository(open, Cipher::TripleDes);
    backupRepository.setPassphrase("secret");
    ASSERT_TRUE(backupRepository.save());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));

    // With a count of 1 the open Jan file survives though it is older, the new backup stays, and
    // Feb is removed.
    const auto result = kestrova::backupRepository(backupRepository, {backupFolder, 1}, [] { return June3; });
    EXPECT_EQ(result.target, backupFolder + "/Backup Family_Jun 03 16-43-41 2009.kvf");
    EXPECT_TRUE(fs::exists(open));
    EXPECT_TRUE(fs::exists(result.target));
    EXPECT_FALSE(fs::exists(backupFolder + "/Backup Family_Feb 01 10-00-00 2009.kvf"));
}
