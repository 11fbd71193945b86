#include "repository/FileIO.h"
#include "repository/WriterLock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using kestrova::WriterLock;
using kestrova::test::TempDir;
namespace fs = std::filesystem;

TEST(WriterLock, WritersOfOneFileTakeTurns)
{
    TempDir dir;
    const std::string repository = dir.file("Family.kvf");
    WriterLock first = WriterLock::acquire(repository);
    ASSERT_TRUE(first.held());

    // The lock file is hidden, beside the repository, and the owner's alone.
    EXPECT_EQ(WriterLock::lockPathFor(repository), dir.file(".Family.kvf.lock"));
    struct stat info {};
    ASSERT_EQ(::stat(dir.file(".Family.kvf.lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const WriterLock second = WriterLock::acquire(repository, std::chrono::milliseconds(60));
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.failure(), WriterLock::Failure::Busy);
    // Another file of the same folder has a lock of its own.
    EXPECT_TRUE(WriterLock::acquire(dir.file("Work.kvf"), std::chrono::milliseconds(0)).held());

    first.release();
    EXPECT_TRUE(WriterLock::acquire(repository, std::chrono::milliseconds(0)).held());
}

TEST(WriterLock, AFolderWhereNoLockFileCanBeMadeSaysSo)
{
    const WriterLock lock = WriterLock::acquire("/nonexistent-folder/Family.kvf", std::chrono::milliseconds(0));
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lock.failure(), WriterLock::Failure::Unavailable);
}

TEST(WriterLock, TakingTheLockClearsTheTemporariesOfKilledWritersOfThatFileOnly)
{
    TempDir dir;
    const std::string repository = dir.file("Family.kvf");
    ASSERT_TRUE(kestrova::writeFileAtomically(repository, "old"));
    EXPECT_EQ(kestrova::temporaryPrefix(repository), ".Family.kvf.tmp-");
    for (const char* name : {".Family.kvf.tmp-a1B2c3", ".Family.kvf.tmp-zzzzzz", ".Work.kvf.tmp-a1B2c3",
                             "Family.kvf.tmp-a1B2c3", ".Family.kvf.tmp-seven77"})
        kestrova::test::writeFile(dir.file(name), "left behind");

    const WriterLock lock = WriterLock::acquire(repository);
    ASSERT_TRUE(lock.held());
    EXPECT_FALSE(fs::exists(dir.file(".Family.kvf.tmp-a1B2c3")));
    EXPECT_FALSE(fs::exists(dir.file(".Family.kvf.tmp-zzzzzz")));
    // Other files' temporaries and names that are not temporaries stay.
    EXPECT_TRUE(fs::exists(dir.file(".Work.kvf.tmp-a1B2c3")));
    EXPECT_TRUE(fs::exists(dir.file("Family.kvf.tmp-a1B2c3")));
    EXPECT_TRUE(fs::exists(dir.file(".Family.kvf.tmp-seven77")));
    EXPECT_EQ(kestrova::test::readFile(repository), "old");

    // A write goes through a temporary named after the file and leaves none behind.
    ASSERT_TRUE(kestrova::writeFileAtomically(repository, "new"));
    int temporaries = 0;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        temporaries += entry.path().filename().string().starts_with(".Family.kvf.tmp-") ? 1 : 0;
    EXPECT_EQ(temporaries, 1);  // the one that is not a temporary name (".Family.kvf.tmp-seven77")
}
