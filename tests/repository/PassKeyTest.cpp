/*
 * Tests PassKey files: generatePassKey writes the repository passphrase and identifier, plus an
 * optional volume binding, in the TripleDES form under the fixed PassKey passphrase, and
 * PassKey::readPassKey reads them back. Reads resolve volumes through FakeVolumes, whose folders
 * the fixture registers. Reference legacy encrypt and decrypt functions check the file format
 * independently of the program's cipher code. Other tests cover splitting material at the
 * identifier tag, the files that read as ErrorMarker, how generation changes the lock flag and
 * identifier, what a failed generation leaves behind, and when invalidatePassKeys is refused.
 */
#include "FakeVolumes.h"
#include "LegacyEnvelopeReference.h"
#include "repository/Encrypt.h"
#include "repository/PassKey.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using kestrova::PassKey;
using kestrova::PassKeyGeneration;
using kestrova::PassKeyMaterial;
using kestrova::PassKeyRequest;
using kestrova::Cipher;
using kestrova::PasswordMap;
using kestrova::platform::VolumeIdentity;
using kestrova::test::FakeVolumes;
using kestrova::test::readFile;
using kestrova::test::referenceLegacyDecrypt;
using kestrova::test::referenceLegacyEncrypt;
using kestrova::test::TempDir;
using kestrova::test::writeFile;
namespace fs = std::filesystem;

namespace {

// A bound file appends BoundStart, the file system name, BoundSerial and the decimal volume serial
// after the material; readPassKey strips them when they match the volume the file is read from.
const std::string BoundStart = "S84kB!GD6 '0aoK";
const std::string BoundSerial = "{$ytba2;Y78Ex&P";

// A saved repository and three folders: two on removable FAT32 volumes and one on an NTFS
// volume that happens to have the first stick's serial.
class PassKeyFiles : public ::testing::Test {
protected:
    // "unknown" gets no volume entry, so its lookups fail; "ntfs" shares the stick's serial, to
    // show that the file system name is compared as well.
    PassKeyFiles()
    {
        for (const char* folder : {"stick", "other-stick", "ntfs", "unknown"})
            fs::create_directory(dir.file(folder));
        volumes.add(dir.file("stick"), stick);
        volumes.add(dir.file("other-stick"), {"FAT32", 0x12345678u, "/media/other"});
        volumes.add(dir.file("ntfs"), {"NTFS", stick.serial, "/media/disk"});
        repository.setPassphrase("secret");
        repository.addApplication("Mail", {"ann", "pw", "", "", "", ""});
        // Fatal assertions cannot be used in a constructor, hence EXPECT_TRUE.
        EXPECT_TRUE(repository.save());
    }

    // Reads passphrase and identifier at call time, so after an invalidation it reflects the new
    // identifier.
    std::string material() const { return std::string(repository.passphrase()) + "***ID:" + repository.identifier(); }

    PassKeyGeneration generate(const std::string& path, bool bound, bool andMode = false, bool invalidate = false)
    {
        // PassKeyRequest takes invalidate before andMode, the reverse of this helper's parameter
        // order.
        return kestrova::generatePassKey(repository, PassKeyRequest{path, bound, invalidate, andMode}, volumes);
    }

    // A PassKey file made independently of the program's cipher library.
    void writePassKey(const std::string& path, const std::string& plaintext)
    {
        // A fixed salt makes the written file the same on every run.
        writeFile(path, referenceLegacyEncrypt(PassKey::Passphrase, plaintext, "saltsalt"));
    }

    // The saved repository as a fresh load sees it.
    PasswordMap reloaded() const
    {
        PasswordMap loaded(repository.filePath(), repository.cipher());
        // records("secret") confirms the load accepted the passphrase; EXPECT_TRUE lets a failed
        // load still return a map.
        EXPECT_TRUE(loaded.load("secret").records("secret"));
        return loaded;
    }

    TempDir dir;
    FakeVolumes volumes;
    VolumeIdentity stick{"FAT32", 0xABCD1234u, "/media/stick"};
    PasswordMap repository{dir.file("Family.kvf"), Cipher::TripleDes};
    // reader is built from volumes, which must therefore be declared first.
    PassKey reader{volumes};
};

}  // namespace

// Pins both constants byte for byte; the marker must not contain the identifier tag, so a login
// that receives it finds no identifier.
TEST(PassKeyConstants, PassphraseAndErrorMarkerAreFixedBytes)
{
    EXPECT_EQ(PassKey::Passphrase, std::string("p3Wq") + '\xA3' + "e<K9V5r" + '\xA7' + "1D");
    EXPECT_EQ(PassKey::Passphrase.size(), 15u);
    EXPECT_EQ(PassKey::ErrorMarker, std::string(4, '\xE9') + "ERROR" + std::string(5, '\x40'));
    EXPECT_EQ(PassKey::ErrorMarker.find("***ID:"), std::string::npos);
}

// Splits at the first "***ID:" only; with no tag, the whole text is the key and the identifier is
// empty.
TEST(PassKeyMaterialSplit, SplitsAtTheFirstIdentifierTag)
{
    const struct {
        const char* material;
        const char* key;
        const char* identifier;
    } cases[] = {
        {"secret***ID:123456789012345", "secret", "123456789012345"},
        {"secret", "secret", ""},
        {"", "", ""},
        {"***ID:1", "", "1"},
        {"a***ID:b***ID:c", "a", "b***ID:c"},
    };
    for (const auto& c : cases) {
        const auto split = PassKeyMaterial::split(c.material);
        EXPECT_EQ(split.key, c.key) << c.material;
        EXPECT_EQ(split.identifier, c.identifier) << c.material;
    }
}

TEST_F(PassKeyFiles, PlainPassKeyIsTheTripleDesFormOfKeyAndIdentifierAndWorksAnywhere)
{
    const std::string path = dir.file("stick/family.pkf");
    const auto result = generate(path, false);
    ASSERT_EQ(result.status, PassKeyGeneration::Status::Generated) << result.message;

    const auto plaintext = referenceLegacyDecrypt(PassKey::Passphrase, readFile(path));
    ASSERT_TRUE(plaintext.has_value()) << "not the TripleDES form with the PassKey passphrase";
    EXPECT_EQ(*plaintext, material());

    // Unbound: accepted from any folder, even one whose volume cannot be read.
    for (const char* folder : {"stick", "other-stick", "ntfs", "unknown"}) {
        const std::string copy = dir.file(std::string(folder) + "/copy.pkf");
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
        EXPECT_EQ(reader.readPassKey(copy), material()) << folder;
    }
    EXPECT_EQ(result.message, "Your PassKey file is generated in " + path +
                                  "\nIt is valid on any device\nTo access to repository at program startup, you must "
                                  "to open this file OR enter the passphrase\n");
}

TEST_F(PassKeyFiles, HardwarePassKeyOpensOnlyFromItsVolume)
{
    const std::string path = dir.file("stick/family.pkf");
    const auto result = generate(path, true, true);
    ASSERT_EQ(result.status, PassKeyGeneration::Status::Generated) << result.message;
    // result.volume reports the identity the file was bound to, here the stick's.
    EXPECT_EQ(result.volume, stick);

    const auto plaintext = referenceLegacyDecrypt(PassKey::Passphrase, readFile(path));
    ASSERT_TRUE(plaintext.has_value());
    EXPECT_EQ(*plaintext, material() + BoundStart + "FAT32" + BoundSerial + "2882343476");  // 0xABCD1234
    // The reader strips the matching binding and returns only the material.
    EXPECT_EQ(reader.readPassKey(path), material());

    // Another stick, the same serial on another file system, or an unreadable volume: refused.
    for (const char* folder : {"other-stick", "ntfs", "unknown"}) {
        const std::string copy = dir.file(std::string(folder) + "/family.pkf");
        fs::copy_file(path, copy);
        EXPECT_EQ(reader.readPassKey(copy), PassKey::ErrorMarker) << folder;
    }
    EXPECT_NE(result.message.find("It is valid only if it is opened in the device present in /media/stick"),
              std::string::npos);
    EXPECT_NE(result.message.find("you must to open this file AND enter the passphrase\n"), std::string::npos);
}

// A file read from the stick yields its material when a full binding matches that volume. Missing
// or misordered tags yield an empty string, and a complete binding naming another file system
// spelling or another serial yields ErrorMarker. Serial 2882343476 is the stick's 0xABCD1234.
TEST_F(PassKeyFiles, ReadsPassKeysMadeElsewhere)
{
    const std::string path = dir.file("stick/made-elsewhere.pkf");
    const struct {
        std::string plaintext;
        std::string expected;
    } cases[] = {
        {"pw***ID:123456789012345", "pw***ID:123456789012345"},
        {"not a PassKey at all", "not a PassKey at all"},  // fails the identifier test at login
        {"pw***ID:1" + BoundStart + "FAT32" + BoundSerial + "2882343476", "pw***ID:1"},
        {"pw***ID:1" + BoundStart + "FAT32", ""},  // binding cut short
        {"pw***ID:1" + BoundSerial + "x" + BoundStart + "FAT32", ""},
        {"pw***ID:1" + BoundStart + "fat32" + BoundSerial + "2882343476", PassKey::ErrorMarker},  // case-sensitive
        {"pw***ID:1" + BoundStart + "FAT32" + BoundSerial + "02882343476", PassKey::ErrorMarker},  // exact digits
        {"pw***ID:1" + BoundStart + "FAT32" + BoundSerial + "2882343477", PassKey::ErrorMarker},
    };
    for (const auto& c : cases) {
        writePassKey(path, c.plaintext);
        EXPECT_EQ(reader.readPassKey(path), c.expected) << c.plaintext;
    }
}

// Each file below reads as ErrorMarker: missing, empty, not an envelope, one byte short, one bit
// changed, encrypted under another spelling of the passphrase, and a folder.
TEST_F(PassKeyFiles, UnusableFilesGiveTheErrorMarker)
{
    const std::string path = dir.file("stick/bad.pkf");
    generate(path, false);
    const std::string good = readFile(path);

    EXPECT_EQ(reader.readPassKey(dir.file("stick/missing.pkf")), PassKey::ErrorMarker);
    writeFile(path, "");
    EXPECT_EQ(reader.readPassKey(path), PassKey::ErrorMarker);
    writeFile(path, "garbage that is no envelope");
    EXPECT_EQ(reader.readPassKey(path), PassKey::ErrorMarker);
    writeFile(path, good.substr(0, good.size() - 1));
    EXPECT_EQ(reader.readPassKey(path), PassKey::ErrorMarker);
    std::string altered = good;
    // Flips the lowest bit of one byte of a valid file, which the read must detect.
    altered[12] ^= 1;
    writeFile(path, altered);
    EXPECT_EQ(reader.readPassKey(path), PassKey::ErrorMarker);
    // The passphrase is the single-byte form: its UTF-8 spelling is another passphrase.
    writeFile(path, referenceLegacyEncrypt("p3Wq\xC2\xA3" "e<K9V5r\xC2\xA7" "1D", material(), "saltsalt"));
    EXPECT_EQ(reader.readPassKey(path), PassKey::ErrorMarker);
    EXPECT_EQ(reader.readPassKey(dir.file("stick")), PassKey::ErrorMarker);  // a folder
}

// Shows that each generation saves the requested lock flag, and that only a request with
// invalidate set replaces the identifier, which becomes 15 decimal digits.
TEST_F(PassKeyFiles, GenerationSetsTheAccessModeAndCanInvalidateOldPassKeys)
{
    const std::string firstIdentifier = repository.identifier();
    ASSERT_EQ(generate(dir.file("stick/and.pkf"), false, true).status, PassKeyGeneration::Status::Generated);
    EXPECT_TRUE(reloaded().lockFlag());
    EXPECT_EQ(reloaded().identifier(), firstIdentifier);

    ASSERT_EQ(generate(dir.file("stick/or.pkf"), false, false).status, PassKeyGeneration::Status::Generated);
    EXPECT_FALSE(reloaded().lockFlag());
    // Neither file was made with invalidation, so both carry the same passphrase and identifier.
    EXPECT_EQ(reader.readPassKey(dir.file("stick/and.pkf")), reader.readPassKey(dir.file("stick/or.pkf")));

    ASSERT_EQ(generate(dir.file("stick/new.pkf"), false, false, true).status, PassKeyGeneration::Status::Generated);
    const std::string newIdentifier = repository.identifier();
    EXPECT_NE(newIdentifier, firstIdentifier);
    EXPECT_EQ(newIdentifier.size(), 15u);
    EXPECT_EQ(newIdentifier.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(reloaded().identifier(), newIdentifier);
    EXPECT_EQ(reader.readPassKey(dir.file("stick/new.pkf")), "secret***ID:" + newIdentifier);
    // The file written before the invalidation keeps the old identifier, which is why a login
    // refuses it.
    EXPECT_EQ(PassKeyMaterial::split(reader.readPassKey(dir.file("stick/or.pkf"))).identifier, firstIdentifier);
}

// Every request asks for AND mode and invalidation, so an unchanged identifier, a cleared lock
// flag and an unchanged file show that a rejected request applied nothing.
TEST_F(PassKeyFiles, FailedGenerationLeavesRepositoryAndFilesAsTheyWere)
{
    const std::string identifier = repository.identifier();
    const std::string saved = readFile(repository.filePath());
    const struct {
        std::string path;
        bool bound;
        PassKeyGeneration::Status status;
        const char* message;
    } cases[] = {
        {"", false, PassKeyGeneration::Status::InvalidFileName, "File name seems to be not valid"},
        {dir.file("no-such-folder/a.pkf"), false, PassKeyGeneration::Status::InvalidFileName,
         "File name seems to be not valid"},
        {dir.file("stick"), false, PassKeyGeneration::Status::InvalidFileName, "File name seems to be not valid"},
        {dir.file("stick/"), false, PassKeyGeneration::Status::InvalidFileName, "File name seems to be not valid"},
        {dir.file("Family.kvf"), false, PassKeyGeneration::Status::InvalidFileName, "File name seems to be not valid"},
        {dir.file("unknown/a.pkf"), true, PassKeyGeneration::Status::InvalidVolume, "Volume name seems to be not valid"},
    };
    for (const auto& c : cases) {
        const auto result = generate(c.path, c.bound, true, true);
        EXPECT_EQ(result.status, c.status) << c.path;
        EXPECT_EQ(result.message, c.message) << c.path;
        EXPECT_EQ(repository.identifier(), identifier);
        EXPECT_FALSE(repository.lockFlag());
    }
    // The bound request for the unregistered volume wrote no file.
    EXPECT_FALSE(fs::exists(dir.file("unknown/a.pkf")));
    EXPECT_EQ(readFile(repository.filePath()), saved);

    // A repository that cannot be saved keeps its identifier, and the useless PassKey is removed.
    PasswordMap unsaved("", Cipher::TripleDes);
    unsaved.setPassphrase("secret");
    const std::string unsavedIdentifier = unsaved.identifier();
    const auto result =
        kestrova::generatePassKey(unsaved, PassKeyRequest{dir.file("stick/u.pkf"), false, true, true}, volumes);
    EXPECT_EQ(result.status, PassKeyGeneration::Status::SaveFailed);
    EXPECT_EQ(result.message, "Save Error : check file path");
    EXPECT_EQ(unsaved.identifier(), unsavedIdentifier);
    EXPECT_FALSE(unsaved.lockFlag());
    EXPECT_FALSE(fs::exists(dir.file("stick/u.pkf")));
}

// invalidatePassKeys is refused in AND mode, succeeds and saves in OR mode, and reverts the
// identifier when the save fails.
TEST_F(PassKeyFiles, InvalidationIsRefusedWhileBoundAndOtherwiseSaved)
{
    const std::string identifier = repository.identifier();
    repository.setLockFlag(true);
    EXPECT_EQ(kestrova::invalidatePassKeys(repository), kestrova::InvalidationResult::RefusedWhileBound);
    EXPECT_EQ(repository.identifier(), identifier);

    repository.setLockFlag(false);  // "Remove" the dependency
    EXPECT_EQ(kestrova::invalidatePassKeys(repository), kestrova::InvalidationResult::Invalidated);
    EXPECT_NE(repository.identifier(), identifier);
    EXPECT_EQ(reloaded().identifier(), repository.identifier());

    // An empty path makes the save fail, and the identifier change is undone.
    PasswordMap unsaved("", Cipher::TripleDes);
    const std::string unsavedIdentifier = unsaved.identifier();
    EXPECT_EQ(kestrova::invalidatePassKeys(unsaved), kestrova::InvalidationResult::SaveFailed);
    EXPECT_EQ(unsaved.identifier(), unsavedIdentifier);
}
