/*
 * Tests the Encrypt file cipher in its two writable forms. The AES form is checked byte for byte
 * against the openssl command line and shown to be deterministic, unchecked and the same length as
 * its plaintext. The TripleDES form is salted anew on each write and checked on reading, so a
 * wrong passphrase or altered bytes throw DecryptionError. Other cases cover how stored cipher
 * numbers map to Cipher values, empty passphrases and embedded zero bytes, missing paths, and
 * owner-only permissions. One case checks that a write cut short by the file-size limit keeps the
 * earlier file and leaves no temporary file; each test works in its own TempDir.
 */
#include "repository/Encrypt.h"
#include "support/CipherPrinter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using kestrova::Cipher;
using kestrova::DecryptionError;
using kestrova::Encrypt;
using kestrova::test::readFile;
using kestrova::test::runCommand;
using kestrova::test::TempDir;
using kestrova::test::writeFile;

namespace {

// Turns each byte into two lowercase hex digits, high nibble first, so openssl can take the raw
// bytes as hexpass and hexsalt without shell quoting; for example, byte 0x3f gives "3f".
std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    // Taking each byte as unsigned char makes bytes above 0x7f shift to 8..15 instead of
    // sign-extending into a negative index.
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The AES form computed by the openssl command line: PKCS #12 key derivation over SHA-1 for the
// key and counter, then AES-256 in counter mode.
std::string opensslAesForm(const TempDir& dir, const std::string& passphrase, const std::string& plaintext)
{
    int status = 0;
    // Asks for 48 bytes, with the passphrase serving as its own salt. The first 32 bytes become
    // the AES-256 key and the last 16 the counter's starting value.
    std::string material = runCommand("openssl kdf -keylen 48 -kdfopt digest:SHA1 -kdfopt hexpass:" + hex(passphrase) +
                                          " -kdfopt hexsalt:" + hex(passphrase) +
                                          " -kdfopt iter:1000 -kdfopt id:0 PKCS12KDF",
                                      "", status);
    EXPECT_EQ(status, 0);
    // With colons and the newline removed, 48 derived bytes leave exactly 96 hex digits.
    std::erase(material, ':');
    std::erase(material, '\n');
    EXPECT_EQ(material.size(), 96u);
    const std::string plainFile = dir.file("openssl-plain");
    writeFile(plainFile, plaintext);
    const std::string cipherFile = dir.file("openssl-cipher");
    // -nosalt stops openssl from writing a salt header, so the output has the plaintext's length.
    // substr(0, 64) is the 32-byte key and substr(64) the 16-byte counter.
    runCommand("openssl enc -aes-256-ctr -nosalt -K " + material.substr(0, 64) + " -iv " + material.substr(64) +
                   " -in '" + plainFile + "' -out '" + cipherFile + "'",
               "", status);
    EXPECT_EQ(status, 0);
    return readFile(cipherFile);
}

}  // namespace

TEST(EncryptAes, MatchesAnIndependentComputation)
{
    TempDir dir;
    const std::string longText(70000, 'x');
    // Longer than several of the blocks a file is read and decrypted in, and no multiple of the
    // counter's sixteen bytes.
    std::string manyBlocks(3 * 256 * 1024 + 7, '\0');
    // Letters stepping by 7 through the alphabet, so neighbouring blocks differ and a counter that
    // drifted would change the output.
    for (size_t i = 0; i < manyBlocks.size(); ++i)
        manyBlocks[i] = static_cast<char>('a' + (i * 7) % 26);
    // Cases: a short text; a passphrase with non-ASCII bytes and a text longer than one block; a
    // 100-byte passphrase with 70000 bytes; and the multi-block text.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"secret", "abc"},
        {"p\xC3\xA4ss w\xC3\xB6rd \xA3\xA7", "a plaintext longer than one sixteen-byte block of the counter"},
        {std::string(100, 'k'), longText},
        {"blocks", manyBlocks},
    };
    for (const auto& [passphrase, plaintext] : cases) {
        // Every case overwrites the same file, so each comparison sees only that case's output.
        const std::string path = dir.file("aes.kvf");
        ASSERT_TRUE(Encrypt(path, Cipher::Aes).encryptToFile(passphrase, plaintext));
        EXPECT_EQ(readFile(path), opensslAesForm(dir, passphrase, plaintext)) << "passphrase " << passphrase;
        EXPECT_EQ(Encrypt(path, Cipher::Aes).decryptFromFile(passphrase), plaintext);
    }
}

TEST(EncryptAes, IsDeterministicAndUncheckedAndKeepsLength)
{
    TempDir dir;
    Encrypt aes(dir.file("a.kvf"), Cipher::Aes);
    ASSERT_TRUE(aes.encryptToFile("secret", "abc"));
    const std::string first = readFile(aes.filePath());
    // The AES form adds no header or padding: 3 plaintext bytes give 3 file bytes.
    EXPECT_EQ(first.size(), 3u);
    ASSERT_TRUE(aes.encryptToFile("secret", "abc"));
    EXPECT_EQ(readFile(aes.filePath()), first);

    // In this form a wrong passphrase does not throw. It returns other bytes of the same length,
    // because nothing in the file checks the key.
    const std::string wrong(aes.decryptFromFile("other").view());
    EXPECT_EQ(wrong.size(), 3u);
    EXPECT_NE(wrong, "abc");
}

TEST(EncryptTripleDes, RoundTripsWithFreshSaltEachTime)
{
    TempDir dir;
    Encrypt des(dir.file("d.kvf"), Cipher::TripleDes);
    ASSERT_TRUE(des.encryptToFile("secret", "plaintext"));
    const std::string first = readFile(des.filePath());
    // The envelope's salt comes from the clock: a second later it is another one.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_TRUE(des.encryptToFile("secret", "plaintext"));
    EXPECT_NE(readFile(des.filePath()), first);
    EXPECT_EQ(des.decryptFromFile("secret"), "plaintext");
    // The older bytes still decrypt, so the salt they were made with is carried inside them.
    EXPECT_EQ(des.decryptBytes("secret", first), "plaintext");
}

TEST(EncryptTripleDes, WrongPassphraseOrDamagedFileFailsTheCheck)
{
    TempDir dir;
    Encrypt des(dir.file("d.kvf"), Cipher::TripleDes);
    ASSERT_TRUE(des.encryptToFile("secret", "some plaintext of a repository"));
    EXPECT_THROW(des.decryptFromFile("Secret"), DecryptionError);

    const std::string good = readFile(des.filePath());
    std::string altered = good;
    // A single flipped bit near the end, a file cut short by three bytes and empty input must all
    // fail the check rather than return other text.
    altered[altered.size() - 5] ^= 1;
    EXPECT_THROW(des.decryptBytes("secret", altered), DecryptionError);
    EXPECT_THROW(des.decryptBytes("secret", good.substr(0, good.size() - 3)), DecryptionError);
    EXPECT_THROW(des.decryptBytes("secret", ""), DecryptionError);
}

TEST(Encrypt, BothFormsAcceptAnEmptyPassphraseAndStopAtZeroBytes)
{
    TempDir dir;
    for (Cipher cipher : {Cipher::TripleDes, Cipher::Aes}) {
        // The stored cipher number goes into the file name, so the two forms never share a file.
        Encrypt file(dir.file("e" + std::to_string(kestrova::storedNumber(cipher))), cipher);
        ASSERT_TRUE(file.encryptToFile("", "text"));
        EXPECT_EQ(file.decryptFromFile(""), "text");

        // Both 12-byte literals hold a zero byte. Passphrase and plaintext are cut at it, so
        // "pass" decrypts the file and the result is "kept".
        ASSERT_TRUE(file.encryptToFile(std::string("pass\0ignored", 12), std::string("kept\0dropped", 12)));
        EXPECT_EQ(file.decryptFromFile("pass"), "kept");
    }
}

TEST(Cipher, OneIsAesTwoIsTheSealedFormAndEveryOtherNumberTripleDes)
{
    const struct {
        std::int32_t stored;
        Cipher cipher;
    } cases[] = {{0, Cipher::TripleDes}, {1, Cipher::Aes}, {2, Cipher::XChaCha}, {3, Cipher::TripleDes},
                 {-1, Cipher::TripleDes}, {7, Cipher::TripleDes}};
    // Only 1 and 2 select AES and XChaCha; 0, 3, -1 and 7 all fall back to TripleDes.
    for (const auto& c : cases)
        EXPECT_EQ(kestrova::cipherFromStored(c.stored), c.cipher) << c.stored;

    EXPECT_EQ(kestrova::storedNumber(Cipher::TripleDes), 0);
    EXPECT_EQ(kestrova::storedNumber(Cipher::Aes), 1);
    EXPECT_EQ(kestrova::storedNumber(Cipher::XChaCha), 2);
    EXPECT_EQ(kestrova::cipherName(Cipher::XChaCha), "XChaCha20-Poly1305 with Argon2id (recommended)");
}

TEST(Encrypt, MissingFilesAndFolders)
{
    TempDir dir;
    for (Cipher cipher : {Cipher::TripleDes, Cipher::Aes}) {
        // A missing file decrypts to an empty result instead of throwing. Writing into a missing
        // folder, or to an empty path, returns false.
        EXPECT_EQ(Encrypt(dir.file("absent.kvf"), cipher).decryptFromFile("secret"), "");
        EXPECT_FALSE(Encrypt(dir.file("no/such/folder.kvf"), cipher).encryptToFile("secret", "x"));
        EXPECT_FALSE(Encrypt("", cipher).encryptToFile("secret", "x"));
    }
}

TEST(Encrypt, FilesAreOwnerOnlyWhateverTheUmask)
{
    TempDir dir;
    // With umask 0, the expected 0600 can only come from Encrypt setting the mode itself. The old
    // mask is restored before asserting, so a failure cannot leave it changed.
    const mode_t previous = ::umask(0);
    const bool written = Encrypt(dir.file("r.kvf"), Cipher::Aes).encryptToFile("secret", "x");
    ::umask(previous);
    ASSERT_TRUE(written);
    struct stat info {};
    ASSERT_EQ(::stat(dir.file("r.kvf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A write that fails half-way (here: the file-size limit, which holds for root too) must leave
// the previous file as it was and no temporary file behind.
TEST(Encrypt, FailedWriteKeepsThePreviousFile)
{
    TempDir dir;
    const std::string path = dir.file("r.kvf");
    Encrypt des(path, Cipher::TripleDes);
    ASSERT_TRUE(des.encryptToFile("secret", "old content"));
    const std::string before = readFile(path);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring it turns
    // the overrun into a failed write.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // A 64-byte limit is far below what 10000 plaintext bytes encrypt to, so the write fails
    // part-way.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = des.encryptToFile("secret", std::string(10000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(des.decryptFromFile("secret"), "old content");
    // Only r.kvf may remain; a leftover temporary sibling would raise the count.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1u);
}

TEST(Encrypt, TargetThatIsAFolderIsRefused)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("folder.kvf"));
    // The write is refused and the directory must still be there.
    EXPECT_FALSE(Encrypt(dir.file("folder.kvf"), Cipher::Aes).encryptToFile("secret", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.kvf")));
}

TEST(Encrypt, WritesThroughASymbolicLinkAndAcceptsLongNames)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    const std::string real = dir.file("real/Family.kvf");
    Encrypt(real, Cipher::Aes).encryptToFile("secret", "old");
    std::filesystem::create_symlink(real, dir.file("Family.kvf"));

    ASSERT_TRUE(Encrypt(dir.file("Family.kvf"), Cipher::Aes).encryptToFile("secret", "new"));
    // The link must stay a link while its target receives the new content.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("Family.kvf")));
    EXPECT_EQ(Encrypt(real, Cipher::Aes).decryptFromFile("secret"), "new");

    // A 254-byte name sits just under the common 255-byte limit on a single name.
    const std::string longName = dir.file(std::string(250, 'n') + ".kvf");
    ASSERT_TRUE(Encrypt(longName, Cipher::Aes).encryptToFile("secret", "x"));
    EXPECT_EQ(Encrypt(longName, Cipher::Aes).decryptFromFile("secret"), "x");
}
