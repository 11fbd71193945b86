// Repositories in the sealed form (XChaCha): saved and loaded whole, read as sealed whatever
// cipher is configured and kept sealed by later saves, backed up in their form; and files of the
// older forms are refused where the sealed form is expected.
#include "repository/AutoBackup.h"
#include "repository/Encrypt.h"
#include "repository/PasswordMap.h"
#include "repository/XChaChaForm.h"
#include "support/CipherPrinter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

using kestrova::Cipher;
using kestrova::DecryptionError;
using kestrova::Encrypt;
using kestrova::KeyDerivationCost;
using kestrova::PasswordMap;
using kestrova::XChaChaForm;
using kestrova::test::readFile;
using kestrova::test::TempDir;

namespace {

constexpr KeyDerivationCost Small{1, 32 * 1024};

PasswordMap makeRepository(const std::string& path, Cipher cipher)
{
    PasswordMap repository(path, cipher);
    repository.setKeyDerivationCost(Small);
    repository.setPassphrase("secret");
    repository.addApplication("Mail", {"bob", "pw1", "two\r\nlines", "https://mail.example.org", "", "pin"});
    repository.addApplication("Bank", {"ann", "pw2", "", "", "01/02/2030 10:00:00", ""});
    repository.setFavourites({"Mail"});
    repository.setTreeText("Email<_IMAGE/>3<_TREE_TYPE/>1\r\n\tMail<_IMAGE/>2<_TREE_TYPE/>2\r\n"
                           "Bank<_IMAGE/>2<_TREE_TYPE/>2\r\n");
    return repository;
}

}  // namespace

TEST(SealedRepository, RoundTripsWholeAndStaysSealedWhateverCipherIsConfigured)
{
    TempDir dir;
    const std::string path = dir.file("Family.kvf");
    PasswordMap saved = makeRepository(path, Cipher::XChaCha);
    ASSERT_TRUE(saved.save());
    ASSERT_TRUE(XChaChaForm::recognises(readFile(path)));

    for (Cipher configured : {Cipher::TripleDes, Cipher::Aes, Cipher::XChaCha}) {
        SCOPED_TRACE(testing::PrintToString(configured));
        PasswordMap loaded(path, configured);
        loaded.setKeyDerivationCost(Small);
        ASSERT_TRUE(loaded.load("secret").records("secret"));
        EXPECT_EQ(loaded.names(), saved.names());
        EXPECT_EQ(loaded.getApplication("Mail"), saved.getApplication("Mail"));
        EXPECT_EQ(loaded.favourites(), saved.favourites());
        EXPECT_EQ(loaded.treeText(), saved.treeText());
        EXPECT_EQ(loaded.identifier(), saved.identifier());
        // A repository read from a sealed file is saved sealed again: an older form configured
        // here does not weaken it unasked.
        EXPECT_EQ(loaded.cipher(), Cipher::XChaCha);
        const std::string before = readFile(path);
        ASSERT_TRUE(loaded.save());
        EXPECT_TRUE(XChaChaForm::recognises(readFile(path)));
        EXPECT_NE(readFile(path), before);
    }

    // A repository of an older form keeps its cipher when loaded.
    PasswordMap aes = makeRepository(dir.file("Aes.kvf"), Cipher::Aes);
    ASSERT_TRUE(aes.save());
    PasswordMap reread(aes.filePath(), Cipher::Aes);
    ASSERT_TRUE(reread.load("secret").records("secret"));
    EXPECT_EQ(reread.cipher(), Cipher::Aes);
}

TEST(SealedRepository, FilesOfTheOlderFormsAreRefusedWhereTheSealedFormIsExpected)
{
    TempDir dir;
    for (Cipher older : {Cipher::TripleDes, Cipher::Aes}) {
        SCOPED_TRACE(testing::PrintToString(older));
        const std::string path = dir.file("older.kvf");
        ASSERT_TRUE(makeRepository(path, older).save());
        EXPECT_THROW(Encrypt(path, Cipher::XChaCha).decryptFromFile("secret"), DecryptionError);
        PasswordMap expectingSealed(path, Cipher::XChaCha);
        EXPECT_THROW(expectingSealed.load("secret"), DecryptionError);
        EXPECT_EQ(expectingSealed.entryCount(), 0);
    }
    // Missing files and folders behave as in the other forms.
    const Encrypt absent(dir.file("absent.kvf"), Cipher::XChaCha, Small);
    EXPECT_EQ(absent.decryptFromFile("secret"), "");
    EXPECT_FALSE(Encrypt(dir.file("no/such/folder.kvf"), Cipher::XChaCha, Small).encryptToFile("secret", "x"));
    EXPECT_FALSE(PasswordMap(dir.file("absent.kvf"), Cipher::XChaCha).load("secret").isRepository());
}

TEST(SealedRepository, BackupsAreCopiesInTheSealedForm)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("backups"));
    PasswordMap repository = makeRepository(dir.file("Family.kvf"), Cipher::XChaCha);
    ASSERT_TRUE(repository.save());

    const auto backup = kestrova::backupRepository(repository, {dir.file("backups"), 3});
    ASSERT_TRUE(backup.written);
    EXPECT_EQ(readFile(backup.target), readFile(repository.filePath()));
    PasswordMap copy(backup.target, Cipher::TripleDes);
    ASSERT_TRUE(copy.load("secret").records("secret"));
    EXPECT_EQ(copy.cipher(), Cipher::XChaCha);
    EXPECT_EQ(copy.getApplication("Bank").password, "pw2");
}

TEST(SealedRepository, ASealedFileComingInPiecesOpensWhereAesIsConfigured)
{
    // A pipe hands the file over in pieces, the first shorter than the form's magic: the AES
    // load must still see the whole magic and turn the file back.
    TempDir dir;
    const std::string sealedPath = dir.file("Family.kvf");
    ASSERT_TRUE(makeRepository(sealedPath, Cipher::XChaCha).save());
    const std::string file = readFile(sealedPath);
    const std::string pipePath = dir.file("pipe.kvf");
    ASSERT_EQ(::mkfifo(pipePath.c_str(), 0600), 0);
    for (const std::size_t first : {std::size_t(1), std::size_t(3), std::size_t(7), std::size_t(8), std::size_t(9)}) {
        std::thread writer([&] {
            const int fd = ::open(pipePath.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, file.data(), first), ssize_t(first));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ASSERT_EQ(::write(fd, file.data() + first, file.size() - first), ssize_t(file.size() - first));
            ::close(fd);
        });
        Cipher form = Cipher::Aes;
        const kestrova::SecureBuffer plaintext = Encrypt(pipePath, Cipher::Aes).decryptFromFile("secret", &form);
        writer.join();
        EXPECT_EQ(form, Cipher::XChaCha) << first;
        PasswordMap reread(pipePath, Cipher::Aes);
        EXPECT_TRUE(reread.parsePlaintext(plaintext).records("secret")) << first;
    }
}
