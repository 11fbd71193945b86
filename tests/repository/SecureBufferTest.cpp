#include "repository/Encrypt.h"
#include "repository/PasswordMap.h"
#include "repository/SecureBuffer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <string>

using namespace kestrova;
using kestrova::test::TempDir;

namespace {

// The "Locked:" figure (kB) of the mapping of this process that holds `address`, from
// /proc/self/smaps; -1 when no mapping holds it.
long lockedKilobytesAt(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inMapping = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-' && line.find(':') > line.find(' ')) {
            inMapping = start <= at && at < end;
            continue;
        }
        if (inMapping && line.starts_with("Locked:"))
            return std::stol(line.substr(7));
    }
    return -1;
}

bool allZero(const char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i] != '\0')
            return false;
    return true;
}

}  // namespace

TEST(SecureBuffer, HoldsBytesThroughGrowthCopiesAndMoves)
{
    SecureBuffer buffer("pass");
    buffer.append(std::string_view("\0phrase", 7));
    for (int i = 0; i < 1000; ++i)
        buffer.append("x");
    EXPECT_EQ(buffer.view().substr(0, 11), std::string_view("pass\0phrase", 11));
    EXPECT_EQ(buffer.size(), 1011u);

    SecureBuffer copy = buffer;
    EXPECT_NE(copy.data(), buffer.data());
    EXPECT_EQ(copy, buffer.view());

    const char* place = buffer.data();
    SecureBuffer moved = std::move(buffer);
    EXPECT_EQ(moved.data(), place);
    EXPECT_TRUE(buffer.empty());

    // Assigning a part of itself keeps the bytes it is assigned.
    moved = moved.view().substr(5, 6);
    EXPECT_EQ(moved, "phrase");
    moved.resize(8);
    EXPECT_EQ(moved, std::string_view("phrase\0\0", 8));
    EXPECT_FALSE(moved == "phrasex\0");
    EXPECT_TRUE(SecureBuffer() == "");
}

TEST(SecureBuffer, WipesWhatItGivesUp)
{
    // The bytes cut off stay in the allocation, zeroed.
    SecureBuffer buffer("correct horse");
    buffer.resize(3);
    EXPECT_TRUE(allZero(buffer.data() + 3, 10));

    // An ordinary string taken over keeps its allocation, zeroed.
    std::string typed = "a passphrase long enough to live on the heap";
    const char* heap = typed.data();
    const std::size_t length = typed.size();
    const SecureBuffer taken = SecureBuffer::takeFrom(typed);
    EXPECT_EQ(taken, "a passphrase long enough to live on the heap");
    ASSERT_EQ(typed.data(), heap);
    EXPECT_TRUE(allZero(heap, length));
}

TEST(SecureBuffer, LivesInLockedPagesFencedByAGuardPage)
{
    const SecureBuffer buffer("a secret");
    EXPECT_GT(lockedKilobytesAt(buffer.data()), 0);
    // The page right after the bytes cannot be touched: an overrun ends the program instead of
    // reading or writing beside the secret.
    EXPECT_DEATH({ [[maybe_unused]] volatile char beyond = buffer.data()[buffer.capacity() + 16]; }, "");
}

TEST(SecureBuffer, ARepositoryKeepsItsPassphraseAndPlaintextInLockedPages)
{
    TempDir dir;
    const std::string path = dir.file("locked.kvf");
    for (const Cipher cipher : {Cipher::TripleDes, Cipher::Aes, Cipher::XChaCha}) {
        PasswordMap written(path, cipher);
        written.setKeyDerivationCost({1, 8192});
        written.setPassphrase("pass phrase");
        written.addApplication("Mail", {"me", "pw", "", "", "", ""});
        ASSERT_TRUE(written.save());
        EXPECT_GT(lockedKilobytesAt(written.serialisedText()->data()), 0);

        PasswordMap loaded(path, cipher);
        ASSERT_TRUE(loaded.load("pass phrase").records("pass phrase"));
        EXPECT_GT(lockedKilobytesAt(loaded.passphrase().data()), 0) << int(cipher);
        EXPECT_GT(lockedKilobytesAt(loaded.serialisedText()->data()), 0) << int(cipher);
        EXPECT_EQ(loaded.getApplication("Mail").password, "pw");

        const SecureBuffer decrypted = Encrypt(path, cipher).decryptFromFile("pass phrase");
        EXPECT_GT(lockedKilobytesAt(decrypted.data()), 0) << int(cipher);
    }
}

TEST(SecureBuffer, AppendsItsOwnBytesWhileGrowing)
{
    // Like std::string, appending a view of the buffer itself works even when the buffer has to
    // move to a larger allocation on the way.
    SecureBuffer buffer(std::string(3000, 'a'));
    ASSERT_GT(buffer.size() * 2, buffer.capacity());
    buffer.append(buffer.view());
    EXPECT_EQ(buffer.size(), 6000u);
    EXPECT_EQ(buffer.view(), std::string(6000, 'a'));
}

TEST(SecureBuffer, ALoadedRepositoryStaysLockedWithinTheLockedMemoryLimit)
{
    // Where locking is limited (an ordinary user: RLIMIT_MEMLOCK, 8 MiB on Debian), the
    // plaintext a load keeps and the passphrase must be the bytes that get locked, not the
    // ciphertext on its way in. Run without CAP_IPC_LOCK to see the limit (root ignores it).
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_MEMLOCK, &limit), 0);
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > (64u << 20))
        GTEST_SKIP() << "no useful locked-memory limit";
    TempDir dir;
    const std::string path = dir.file("large.kvf");
    // A plaintext a little over half the limit.
    const std::size_t entries = (limit.rlim_cur / 2 + (256u << 10)) / 210;
    for (const Cipher cipher : {Cipher::TripleDes, Cipher::XChaCha, Cipher::Aes}) {
        {
            PasswordMap written(path, cipher);
            written.setKeyDerivationCost({1, 8192});
            written.setPassphrase("pass phrase");
            for (std::size_t i = 0; i < entries; ++i)
                written.addApplication("Application " + std::to_string(i), {"user", std::string(30, 'p'), "", "", "", ""});
            ASSERT_TRUE(written.save());
        }
        PasswordMap loaded(path, cipher);
        ASSERT_TRUE(loaded.load("pass phrase").records("pass phrase"));
        ASSERT_LT(loaded.serialisedText()->size(), limit.rlim_cur * 3 / 4);
        EXPECT_GT(lockedKilobytesAt(loaded.serialisedText()->data()), 0) << int(cipher);
        EXPECT_GT(lockedKilobytesAt(loaded.passphrase().data()), 0) << int(cipher);
    }
}

TEST(SecureBuffer, AssigningItsOwnBytesKeepsViewsOfThemReadable)
{
    // setPassphrase(passphrase()) and the like: a view of the buffer handed back to it is still
    // readable afterwards, as it is with std::string.
    SecureBuffer buffer("pass phrase");
    const std::string_view whole = buffer;
    buffer = whole;
    EXPECT_EQ(whole, "pass phrase");
    const std::string_view tail = buffer.view().substr(5);
    buffer = tail;
    EXPECT_EQ(buffer, "phrase");
}
