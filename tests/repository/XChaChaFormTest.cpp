// The sealed repository form against an independent reference (tests/repository/
// sealed_form_reference.py, on Debian's python3-nacl): byte-for-byte known answers both ways, and
// a table of damaged files that must never open, whatever cipher is configured.
#include "repository/Encrypt.h"
#include "repository/Login.h"
#include "repository/XChaChaForm.h"
#include "support/CipherPrinter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using kestrova::Cipher;
using kestrova::DecryptionError;
using kestrova::Encrypt;
using kestrova::KeyDerivationCost;
using kestrova::PasswordMap;
using kestrova::XChaChaForm;
using kestrova::test::readFile;
using kestrova::test::runCommand;
using kestrova::test::TempDir;
using kestrova::test::writeFile;

namespace {

// Cheap enough for many cases; the form stores it, so reading needs nothing else.
constexpr KeyDerivationCost Small{2, 64 * 1024};

// Lowercase hex, two digits per byte with the high nibble first: the byte 0xA3 gives "a3". Reading
// through unsigned char keeps bytes above 0x7F from indexing `digits` with a negative value.
std::string hex(std::string_view bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// A fixed salt or nonce in place of random bytes, so the code under test and the reference can be
// handed the same values. Byte i is first + 7·i, wrapped to eight bits by the cast: first 1 gives
// 1, 8, 15, …
template <std::size_t Size>
std::array<unsigned char, Size> counting(unsigned char first)
{
    std::array<unsigned char, Size> bytes{};
    for (std::size_t i = 0; i < Size; ++i)
        bytes[i] = static_cast<unsigned char>(first + i * 7);
    return bytes;
}

// Runs the reference with `arguments` on `input`; `exitCode` gets its exit status.
std::string reference(const std::string& arguments, const std::string& input, int& exitCode)
{
    // The script path is a string literal joined at compile time and single-quoted, so spaces in
    // it reach python3 as one argument.
    return runCommand("/usr/bin/python3 '" KESTROVA_SEALED_FORM_REFERENCE "' " + arguments, input, exitCode);
}

// Passphrase, salt and nonce go on the command line in hex, so zero bytes and non-ASCII bytes
// survive the shell's quoting. The two cost fields go in decimal, and the plaintext goes on
// standard input.
std::string referenceSeal(const std::string& passphrase, const std::string& plaintext, KeyDerivationCost cost,
                          const XChaChaForm::Salt& salt, const XChaChaForm::Nonce& nonce)
{
    int status = -1;
    const std::string file = reference("seal '" + hex(passphrase) + "' " +
                                           hex({reinterpret_cast<const char*>(salt.data()), salt.size()}) + " " +
                                           hex({reinterpret_cast<const char*>(nonce.data()), nonce.size()}) + " " +
                                           std::to_string(cost.passes) + " " + std::to_string(cost.memoryBytes),
                                       plaintext, status);
    // EXPECT rather than ASSERT because the helper returns a value. A failing reference is
    // recorded, and the size check at the caller then stops the case.
    EXPECT_EQ(status, 0);
    return file;
}

}  // namespace

TEST(XChaChaForm, MatchesTheReferenceByteForByteAndOpensItsFiles)
{
    TempDir dir;
    // The cases cover an empty passphrase, an empty plaintext, bytes that are not UTF-8, a
    // 300-byte passphrase with a plaintext over 64 KiB, and the standard cost.
    const struct {
        std::string passphrase;
        std::string plaintext;
        KeyDerivationCost cost;
    } cases[] = {
        {"secret", "abc", Small},
        {"", "an empty passphrase", {1, 8192}},
        {"p\xC3\xA4ss w\xC3\xB6rd \xA3\xA7", "", {3, 256 * 1024}},
        {std::string(300, 'k'), std::string(70000, 'x') + "\xFF\x01 end", Small},
        {"the standard cost", "nofile123456789012345<_PASSPHRASE>the standard cost", KeyDerivationCost::standard()},
    };
    unsigned char seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plaintext.substr(0, 20));
        // Each case gets its own salt, starting at its seed. Its nonce starts 100 higher, so salt
        // and nonce never share a first byte.
        const auto salt = counting<XChaChaForm::SaltSize>(seed);
        const auto nonce = counting<XChaChaForm::NonceSize>(seed + 100);
        ++seed;
        const std::string expected = referenceSeal(c.passphrase, c.plaintext, c.cost, salt, nonce);
        // The sealed file is header, then exactly as many ciphertext bytes as plaintext, then the
        // tag. For "abc" it is HeaderSize + 3 + TagSize bytes long.
        ASSERT_EQ(expected.size(), XChaChaForm::HeaderSize + c.plaintext.size() + XChaChaForm::TagSize);
        // Compared as hex so that a mismatch prints readable text.
        EXPECT_EQ(hex(XChaChaForm::seal(c.passphrase, c.plaintext, c.cost, salt, nonce)), hex(expected));

        // The reference's file opens whatever cipher is configured.
        const std::string path = dir.file("reference.kvf");
        writeFile(path, expected);
        // The form is recognised from the file itself, so each configured cipher must return the
        // same plaintext.
        for (Cipher configured : {Cipher::TripleDes, Cipher::Aes, Cipher::XChaCha})
            EXPECT_EQ(Encrypt(path, configured).decryptFromFile(c.passphrase), c.plaintext) << testing::PrintToString(configured);
    }
}

TEST(XChaChaForm, SavesOpenWithTheReferenceAndDrawAFreshSaltAndNonceEachTime)
{
    TempDir dir;
    const std::string path = dir.file("sealed.kvf");
    const Encrypt sealed(path, Cipher::XChaCha, Small);
    // Passphrase and plaintext end at their first zero byte, as in the other forms.
    ASSERT_TRUE(sealed.encryptToFile(std::string("pass\0ignored", 12), std::string("same text\0dropped", 17)));
    const std::string first = readFile(path);
    ASSERT_TRUE(sealed.encryptToFile("pass", "same text"));
    const std::string second = readFile(path);

    int status = -1;
    // The full 12-byte passphrase makes the reference exit with 1, which shows that the bytes
    // after the zero were never used.
    for (const std::string& file : {first, second}) {
        EXPECT_EQ(reference("open " + hex("pass"), file, status), "same text");
        EXPECT_EQ(status, 0);
        // The last two numbers are the stored cost, Small's 2 passes and 65536 bytes, which is all
        // a reader needs to derive the key.
        EXPECT_EQ(reference("header", file, status), "1 2 2 65536");
        reference("open " + hex(std::string("pass\0ignored", 12)), file, status);
        EXPECT_EQ(status, 1);
    }
    // The salt is stored from byte 22 and the nonce from byte 38. Two saves of identical input
    // must differ in both.
    EXPECT_NE(first.substr(22, XChaChaForm::SaltSize), second.substr(22, XChaChaForm::SaltSize));
    EXPECT_NE(first.substr(38, XChaChaForm::NonceSize), second.substr(38, XChaChaForm::NonceSize));

    // A save without a given cost uses the standard one and says so in its header.
    ASSERT_TRUE(Encrypt(path, Cipher::XChaCha).encryptToFile("pass", "standard"));
    // Without a given cost the header carries 12 passes and 67108864 bytes.
    EXPECT_EQ(reference("header", readFile(path), status), "1 2 12 67108864");
    EXPECT_EQ(reference("open " + hex("pass"), readFile(path), status), "standard");
}

// Every damaged sealed repository is refused: the sealed form's check fails (or, with the AES
// cipher configured and the magic gone, the bytes are not a repository), never a changed content.
TEST(XChaChaForm, EveryDamagedFileIsRefusedWhateverTheConfiguredCipher)
{
    TempDir dir;
    const std::string path = dir.file("Family.kvf");
    {
        PasswordMap repository(path, Cipher::XChaCha);
        repository.setKeyDerivationCost(Small);
        repository.setPassphrase("secret");
        repository.addApplication("Mail", {"bob", "pw1", "", "https://mail.example.org", "", ""});
        ASSERT_TRUE(repository.save());
    }
    const std::string good = readFile(path);
    const std::size_t size = good.size();
    const std::size_t tagAt = size - XChaChaForm::TagSize;
    // At least 40 ciphertext bytes keep the "middle" flip and the cut at HeaderSize + 10 inside
    // the ciphertext, away from header and tag.
    ASSERT_GT(tagAt, XChaChaForm::HeaderSize + 40);

    // Each case toggles one bit. flip(10, 1) turns the stored 2 passes into 0 (2 XOR 2). The
    // memory 65536 is 0x010000 in little-endian order, so byte 16 holds 0x01, and flip(16, 1)
    // makes it 0x03, which is 196608 bytes, or 192 KiB.
    const auto flip = [](std::size_t at, int bit) {
        return [at, bit](std::string bytes) {
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
            return bytes;
        };
    };
    const auto cutTo = [](std::size_t length) { return [length](std::string bytes) { return bytes.substr(0, length); }; };
    const auto append = [](std::string tail) { return [tail](std::string bytes) { return bytes + tail; }; };
    const struct {
        const char* what;
        std::function<std::string(std::string)> damage;
    } cases[] = {
        {"magic, first byte", flip(0, 0)},
        {"magic, last byte", flip(7, 7)},
        {"format version", flip(8, 1)},
        {"key derivation algorithm", flip(9, 0)},
        {"passes 2 -> 3", flip(10, 0)},
        {"passes 2 -> 0", flip(10, 1)},
        {"memory 64 KiB -> 192 KiB", flip(16, 1)},
        {"memory beyond 4 GiB", flip(21, 7)},
        {"salt, first byte", flip(22, 0)},
        {"salt, last byte", flip(37, 6)},
        {"nonce, first byte", flip(38, 3)},
        {"nonce, last byte", flip(61, 7)},
        {"ciphertext, first byte", flip(62, 0)},
        {"ciphertext, middle", flip(62 + (tagAt - 62) / 2, 5)},
        {"tag, first byte", flip(tagAt, 2)},
        {"tag, last byte", flip(size - 1, 7)},
        {"cut to nothing", cutTo(0)},
        {"cut inside the magic", cutTo(5)},
        {"cut to the magic", cutTo(8)},
        {"cut inside the header", cutTo(40)},
        {"cut to the header", cutTo(XChaChaForm::HeaderSize)},
        {"cut inside the ciphertext", cutTo(XChaChaForm::HeaderSize + 10)},
        {"cut before the tag", cutTo(tagAt)},
        {"last byte cut", cutTo(size - 1)},
        {"a zero byte appended", append(std::string(1, '\0'))},
        {"a block appended", append(std::string(16, 'A'))},
        {"a second copy appended", append(good)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string damaged = c.damage(good);
        // Guards the table itself, since a damage that left the bytes unchanged would test
        // nothing.
        ASSERT_NE(damaged, good);
        writeFile(path, damaged);
        // AES is left out here: with the magic gone, an AES load may treat the bytes as its own
        // form and fail in another way. The login check below covers all three ciphers.
        for (Cipher configured : {Cipher::TripleDes, Cipher::XChaCha})
            EXPECT_THROW(Encrypt(path, configured).decryptFromFile("secret"), DecryptionError)
                << testing::PrintToString(configured);
        for (Cipher configured : {Cipher::TripleDes, Cipher::Aes, Cipher::XChaCha})
            EXPECT_FALSE(kestrova::firstAccessLogin(path, configured, "secret", "").succeeded())
                << testing::PrintToString(configured);
    }

    // The undamaged file opens with each, and a wrong passphrase is refused like a damaged file.
    writeFile(path, good);
    // "Secret" differs from the right passphrase only in one letter's case.
    for (Cipher configured : {Cipher::TripleDes, Cipher::Aes, Cipher::XChaCha}) {
        SCOPED_TRACE(testing::PrintToString(configured));
        const kestrova::LoginResult login = kestrova::firstAccessLogin(path, configured, "secret", "");
        ASSERT_TRUE(login.succeeded());
        EXPECT_EQ(login.repository->getApplication("Mail").password, "pw1");
        EXPECT_THROW(Encrypt(path, configured).decryptFromFile("Secret"), DecryptionError);
        EXPECT_FALSE(kestrova::firstAccessLogin(path, configured, "Secret", "").succeeded());
    }
}

TEST(XChaChaForm, HeadersAskingForAnUnacceptableKeyDerivationAreRefusedBeforeDeriving)
{
    constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
    constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
    constexpr std::uint32_t MostPasses = std::numeric_limits<std::uint32_t>::max();
    // Pairs on both sides of each bound. There are the passes limit, the 8192-byte floor and the 1
    // GiB ceiling. There is also a cap on total work, where 12 passes at 1 GiB are allowed but 13
    // are not.
    const struct {
        KeyDerivationCost cost;
        bool acceptable;
    } cases[] = {
        {{1, 8192}, true},
        {KeyDerivationCost::standard(), true},
        {{1, GiB}, true},
        {{12, GiB}, true},                                    // sixteen standard derivations
        {{KeyDerivationCost::MaxPasses, 192 * MiB}, true},    // the same work in more passes
        {{0, 64 * 1024}, false},
        {{1, 8191}, false},
        {{1, 0}, false},
        {{KeyDerivationCost::MaxPasses + 1, 8192}, false},
        {{1, GiB + 1024}, false},
        {{13, GiB}, false},
        {{KeyDerivationCost::MaxPasses, 193 * MiB}, false},
        {{KeyDerivationCost::MaxPasses, 4 * GiB}, false},    // a crafted file would take minutes
        {{1, 1024 * GiB}, false},
        {{MostPasses, 8192}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cost.passes) + " passes, " + std::to_string(c.cost.memoryBytes) + " bytes");
        EXPECT_EQ(c.cost.isAcceptable(), c.acceptable);
        // Only refused costs are written into a file. Sealing with an accepted cost such as 12
        // passes over 1 GiB would really derive that key.
        if (c.acceptable)
            continue;
        // A file that asks for it is refused before deriving: billions of passes would not end in
        // the test's time.
        std::string file = XChaChaForm::seal("secret", "text", Small);
        // Passes go in as four little-endian bytes at offset 10, and memory as eight at offset 14,
        // the same fields the damage table flips.
        for (int i = 0; i < 4; ++i)
            file[10 + i] = static_cast<char>((c.cost.passes >> (8 * i)) & 0xFF);
        for (int i = 0; i < 8; ++i)
            file[14 + i] = static_cast<char>((c.cost.memoryBytes >> (8 * i)) & 0xFF);
        // Open must throw before deriving, or MostPasses would never finish. Seal refuses the same
        // cost as an invalid argument instead.
        EXPECT_THROW(XChaChaForm::open("secret", file), DecryptionError);
        EXPECT_THROW(XChaChaForm::seal("secret", "text", c.cost), std::invalid_argument);
    }
}
