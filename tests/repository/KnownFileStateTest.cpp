#include "repository/KnownFileState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using kestrova::Cipher;
using kestrova::KnownFileState;
using kestrova::PasswordMap;
using kestrova::test::TempDir;

namespace {

PasswordMap savedRepository(const std::string& path)
{
    PasswordMap repository(path, Cipher::Aes);
    repository.setPassphrase("secret");
    repository.addApplication("Mail", {"ann", "pw", "", "", "", ""});
    if (!repository.save())
        throw std::runtime_error("cannot save " + path);
    return repository;
}

// Overwrites bytes of a file in place and gives it back its modification time: same inode,
// same size, same time, other content.
void rewriteInPlaceKeepingTheTime(const std::string& path)
{
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(0);
        file.put('\x5A');
        file.put('\xA5');
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

TEST(KnownFileState, TellsEveryWayAnotherWriterCanChangeTheFile)
{
    TempDir dir;
    const std::string path = dir.file("Family.kvf");
    PasswordMap repository = savedRepository(path);
    KnownFileState known;
    EXPECT_FALSE(known.changedOnDisk());  // nothing known yet: nothing to compare
    known.remember(path, repository.serialisedText());
    ASSERT_TRUE(known.isKnown());
    EXPECT_FALSE(known.changedOnDisk());

    // Saved by another writer: a new file renamed over the old one.
    PasswordMap other(path, Cipher::Aes);
    ASSERT_TRUE(other.load("secret").records("secret"));
    other.addApplication("Bank", {"bob", "pw", "", "", "", ""});
    ASSERT_TRUE(other.save());
    EXPECT_TRUE(known.changedOnDisk());

    // Our own save is remembered again.
    ASSERT_TRUE(repository.save());
    known.remember(path, repository.serialisedText());
    EXPECT_FALSE(known.changedOnDisk());

    // Written in place, its modification time set back: the status change time tells.
    rewriteInPlaceKeepingTheTime(path);
    EXPECT_TRUE(known.changedOnDisk());

    known.remember(path, repository.serialisedText());
    std::filesystem::remove(path);
    EXPECT_TRUE(known.changedOnDisk());
}

TEST(KnownFileState, TheBaseIsTheContentRememberedNotTheRepositoryAsItIsNow)
{
    TempDir dir;
    const std::string path = dir.file("Family.kvf");
    PasswordMap repository = savedRepository(path);
    KnownFileState known;
    known.remember(path, repository.serialisedText());

    repository.addApplication("Unsaved", {"u", "p", "", "", "", ""});
    repository.setFavourites({"Mail"});
    const PasswordMap base = known.base();
    EXPECT_TRUE(base.hasApplication("Mail"));
    EXPECT_FALSE(base.hasApplication("Unsaved"));
    EXPECT_TRUE(base.favourites().empty());

    known.forget();
    EXPECT_FALSE(known.isKnown());
    EXPECT_EQ(known.base().entryCount(), 0);
}
