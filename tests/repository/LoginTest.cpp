/*
 * Tests the first-access login, which decides from a typed passphrase and PassKey material whether
 * a saved repository opens, with most cases run once per cipher. outcomeOf and nameOf turn a
 * LoginResult into a named outcome, so a failed comparison prints readable words. The LoginRules
 * fixture saves one repository and turns the Typed and Key enums into concrete strings for a table
 * of cases. Further tests check the message, caption, exit code and log fields each abort carries.
 * They also check that PassKey files generated for a repository are accepted, and are refused
 * after an invalidation or when read from another volume.
 */
#include "FakeVolumes.h"
#include "repository/Encrypt.h"
#include "repository/Login.h"
#include "repository/PassKey.h"
#include "support/CipherPrinter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using kestrova::LoginAbort;
using kestrova::LoginResult;
using kestrova::MessageIcon;
using kestrova::PassKey;
using kestrova::Cipher;
using kestrova::PasswordMap;
using kestrova::test::FakeVolumes;
using kestrova::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Flattens LoginResult's optional abort into four values, so a table row can name the result it
// expects.
enum class Outcome { Opened, WrongPassphrase, WrongPassKey, Failure };

// A result without an abort counts as opened; otherwise the abort kind picks the outcome, and
// Failure, like any kind the switch does not list, falls through to Failure.
Outcome outcomeOf(const LoginResult& result)
{
    if (!result.abort)
        return Outcome::Opened;
    switch (result.abort->kind) {
    case LoginAbort::Kind::WrongPassphrase:
        return Outcome::WrongPassphrase;
    case LoginAbort::Kind::WrongPassKey:
        return Outcome::WrongPassKey;
    case LoginAbort::Kind::Failure:
        break;
    }
    return Outcome::Failure;
}

// The tests compare these strings with EXPECT_STREQ instead of comparing enum values, so a
// mismatching row prints words rather than numbers.
const char* nameOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Opened:
        return "opened";
    case Outcome::WrongPassphrase:
        return "wrong passphrase";
    case Outcome::WrongPassKey:
        return "wrong PassKey";
    case Outcome::Failure:
        break;
    }
    return "failure";
}

// Typed names what is entered as the passphrase and Key names which PassKey material is offered;
// typed() and material() turn each into a string.
enum class Typed { Right, Wrong, Empty };
enum class Key { None, Valid, Stale, WrongKey, Unusable };

// One saved repository "Family" with passphrase "secret", in OR or AND mode, written with the
// cipher under test (TripleDES or AES).
class LoginRules : public ::testing::TestWithParam<kestrova::Cipher> {
protected:
    // Saves a fresh repository to path with passphrase "secret", one Mail entry and the requested
    // lock flag, then records its identifier for material(); each call overwrites the previous
    // file and identifier. ASSERT_TRUE here only leaves this helper, so a failed save surfaces as
    // failures in the rows that follow.
    void makeRepository(bool andMode)
    {
        PasswordMap repository(path, GetParam());
        repository.setPassphrase("secret");
        repository.addApplication("Mail", {"ann", "pw", "", "", "", ""});
        repository.setLockFlag(andMode);
        ASSERT_TRUE(repository.save());
        identifier = repository.identifier();
    }

    std::string typed(Typed kind) const
    {
        return kind == Typed::Right ? "secret" : kind == Typed::Wrong ? "nope" : "";
    }

    // Material is key, then "***ID:", then identifier. Valid pairs the right key with the saved
    // identifier, WrongKey keeps the identifier but changes the key, Stale keeps the key with a
    // different identifier, and Unusable is the marker the PassKey reader returns for a file it
    // cannot use.
    std::string material(Key kind) const
    {
        switch (kind) {
        case Key::None:
            return "";
        case Key::Valid:
            return "secret***ID:" + identifier;
        case Key::Stale:
            return "secret***ID:000000000000000";  // made before an invalidation
        case Key::WrongKey:
            return "nope***ID:" + identifier;
        case Key::Unusable:
            return PassKey::ErrorMarker;
        }
        return "";
    }

    // Lets expected outcomes depend on the cipher, because a wrong key surfaces differently in the
    // two file forms.
    bool aes() const { return GetParam() == kestrova::Cipher::Aes; }

    // dir is declared before path, so it is already built when path's initializer calls dir.file.
    TempDir dir;
    std::string path = dir.file("Family.kvf");
    std::string identifier;
};

}  // namespace

TEST_P(LoginRules, DecideWhichCombinationsOpenTheRepository)
{
    // A wrong key fails the integrity check of the TripleDES form (a failure raised while
    // loading); with AES it gives a plaintext that is no repository (a plain mismatch).
    const Outcome wrongKeyTyped = aes() ? Outcome::WrongPassphrase : Outcome::Failure;
    // The PassKey-side counterpart of wrongKeyTyped: AES reports a wrong PassKey, TripleDES a
    // failure.
    const Outcome wrongKeyFromPassKey = aes() ? Outcome::WrongPassKey : Outcome::Failure;
    const struct {
        bool andMode;
        Typed typed;
        Key key;
        Outcome expected;
    } cases[] = {
        // OR: a typed passphrase alone decides and the PassKey is ignored.
        {false, Typed::Right, Key::None, Outcome::Opened},
        {false, Typed::Right, Key::Stale, Outcome::Opened},
        {false, Typed::Right, Key::Unusable, Outcome::Opened},
        {false, Typed::Wrong, Key::Valid, wrongKeyTyped},
        // OR with an empty passphrase: the PassKey opens the repository.
        {false, Typed::Empty, Key::Valid, Outcome::Opened},
        {false, Typed::Empty, Key::Stale, Outcome::WrongPassKey},
        {false, Typed::Empty, Key::WrongKey, wrongKeyFromPassKey},
        {false, Typed::Empty, Key::Unusable, Outcome::WrongPassKey},
        {false, Typed::Empty, Key::None, wrongKeyFromPassKey},  // loads with an empty key
        // AND: both are needed.
        {true, Typed::Right, Key::Valid, Outcome::Opened},
        {true, Typed::Right, Key::None, Outcome::WrongPassKey},
        {true, Typed::Right, Key::Stale, Outcome::WrongPassKey},
        {true, Typed::Right, Key::WrongKey, Outcome::WrongPassKey},
        {true, Typed::Right, Key::Unusable, Outcome::WrongPassKey},
        {true, Typed::Empty, Key::Valid, Outcome::WrongPassphrase},
        {true, Typed::Empty, Key::Stale, Outcome::WrongPassKey},
        {true, Typed::Wrong, Key::Valid, wrongKeyTyped},
    };
    // The file at path is rewritten once per mode, and only the rows of that mode run against it;
    // the AND rows therefore see the new identifier from the second makeRepository call.
    for (bool andMode : {false, true}) {
        makeRepository(andMode);
        for (const auto& c : cases) {
            if (c.andMode != andMode)
                continue;
            const LoginResult result = kestrova::firstAccessLogin(path, GetParam(), typed(c.typed), material(c.key));
            // Each failing expectation below is labelled with the mode, passphrase and PassKey
            // text of its row.
            SCOPED_TRACE(std::string(andMode ? "AND" : "OR") + " mode, passphrase \"" + typed(c.typed) +
                         "\", PassKey \"" + material(c.key) + "\"");
            EXPECT_STREQ(nameOf(outcomeOf(result)), nameOf(c.expected));
            // A success must hand back the loaded repository with every saved member and the
            // stored passphrase; any refusal must leave both the repository and the passphrase
            // empty.
            if (c.expected == Outcome::Opened) {
                ASSERT_TRUE(result.repository.has_value());
                EXPECT_EQ(result.storedPassphrase, "secret");
                EXPECT_EQ(result.repository->getApplication("Mail").username, "ann");
                EXPECT_EQ(result.repository->lockFlag(), andMode);
                EXPECT_EQ(result.repository->identifier(), identifier);
                EXPECT_EQ(result.repository->filePath(), path);
            } else {
                EXPECT_FALSE(result.repository.has_value());
                EXPECT_EQ(result.storedPassphrase, "");
            }
        }
    }
}

// For each file, a typed passphrase alone and then a PassKey alone must both be refused, with
// outcomes that depend on the cipher only for the empty file.
TEST_P(LoginRules, AFileThatIsNoRepositoryNeverOpens)
{
    // A missing file reads as an empty plaintext; an empty file fails the TripleDES checks.
    const std::string missing = dir.file("missing.kvf");
    const std::string empty = dir.file("empty.kvf");
    // Creates a zero-length file, a case separate from the missing one.
    kestrova::test::writeFile(empty, "");
    const struct {
        std::string file;
        Outcome typed;
        Outcome passKey;
    } cases[] = {
        {missing, Outcome::WrongPassphrase, Outcome::WrongPassKey},
        {empty, aes() ? Outcome::WrongPassphrase : Outcome::Failure, aes() ? Outcome::WrongPassKey : Outcome::Failure},
    };
    for (const auto& c : cases) {
        // Not even with a text that could stand for "not a repository" typed as the passphrase.
        for (const char* passphrase : {"secret", "__PWDMAP_ERROR"}) {
            const auto result = kestrova::firstAccessLogin(c.file, GetParam(), passphrase, "");
            EXPECT_STREQ(nameOf(outcomeOf(result)), nameOf(c.typed)) << c.file << " " << passphrase;
        }
        // PassKey route with an empty passphrase; identifier "1" does not matter, since neither
        // file holds a repository to compare it with.
        EXPECT_STREQ(nameOf(outcomeOf(kestrova::firstAccessLogin(c.file, GetParam(), "", "secret***ID:1"))),
                     nameOf(c.passKey))
            << c.file;
    }
}

// Runs every LoginRules test once per cipher; the lambda names the instances Aes and TripleDes in
// test output.
INSTANTIATE_TEST_SUITE_P(BothCiphers, LoginRules,
                         ::testing::Values(kestrova::Cipher::TripleDes, kestrova::Cipher::Aes),
                         [](const auto& info) { return info.param == kestrova::Cipher::Aes ? "Aes" : "TripleDes"; });

// Uses an AND-mode TripleDES repository with three refusals: an empty passphrase with the right
// PassKey, the right passphrase with a PassKey whose identifier is 123, and a wrong passphrase
// that fails while loading. The two mismatches exit with -2 and the failure with -1.
TEST(LoginAborts, CarryTheirMessagesExitCodesAndLogLines)
{
    TempDir dir;
    const std::string path = dir.file("Family.kvf");
    PasswordMap repository(path, Cipher::TripleDes);
    repository.setPassphrase("secret");
    repository.setLockFlag(true);
    ASSERT_TRUE(repository.save());
    const std::string passKey = "secret***ID:" + repository.identifier();

    const auto wrongPassphrase = kestrova::firstAccessLogin(path, Cipher::TripleDes, "", passKey).abort;
    ASSERT_TRUE(wrongPassphrase);
    EXPECT_EQ(wrongPassphrase->report.text, "Passphrase doesn't match. Program Abort.");
    EXPECT_EQ(wrongPassphrase->report.caption, "Error");
    EXPECT_EQ(wrongPassphrase->report.icon, MessageIcon::Error);
    EXPECT_EQ(wrongPassphrase->exitCode, -2);
    EXPECT_EQ(wrongPassphrase->logMessage,
              "* WARNING: Login-Failed attempt (first access) to access to this repository with wrong passphrase");
    EXPECT_EQ(wrongPassphrase->logDetail, "");

    // The log names a refused PassKey by its identifier, never by its key (a passphrase).
    const auto wrongPassKey = kestrova::firstAccessLogin(path, Cipher::TripleDes, "secret", "secret***ID:123").abort;
    ASSERT_TRUE(wrongPassKey);
    EXPECT_EQ(wrongPassKey->report.text, "PassKey doesn't match. Program Abort.");
    EXPECT_EQ(wrongPassKey->report.caption, "Kestrova");
    EXPECT_EQ(wrongPassKey->report.icon, MessageIcon::Error);
    EXPECT_EQ(wrongPassKey->exitCode, -2);
    // The message is the translation table's key, opening quote included.
    EXPECT_EQ(wrongPassKey->logMessage,
              "* WARNING: Login-Failed attempt (first access) to access to this repository with PassKey \"");
    // logDetail holds the identifier after the tag plus a closing quote, so logMessage followed by
    // logDetail quotes the identifier in full.
    EXPECT_EQ(wrongPassKey->logDetail, "123\"");

    const auto failure = kestrova::firstAccessLogin(path, Cipher::TripleDes, "nope", passKey).abort;
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->report.text, "Passphrase/PassKey doesn't match. Program Abort.");
    EXPECT_EQ(failure->report.caption, "Error");
    EXPECT_EQ(failure->exitCode, -1);
    // The failure reuses the wrong-passphrase log line, since a wrong typed passphrase causes it.
    EXPECT_EQ(failure->logMessage, wrongPassphrase->logMessage);
}

// Walks one repository through a plain PassKey, an invalidation, and a hardware-bound PassKey in
// AND mode, reading each file through the same fake volume table used to generate it.
TEST(LoginWithPassKeyFiles, GeneratedPassKeysFollowTheirRepository)
{
    TempDir dir;
    fs::create_directory(dir.file("stick"));
    fs::create_directory(dir.file("other"));
    FakeVolumes volumes;
    // The two folders sit on volumes with different serials, so copying a file between them moves
    // it to another volume.
    volumes.add(dir.file("stick"), {"FAT32", 0xABCD1234u, "/media/stick"});
    volumes.add(dir.file("other"), {"FAT32", 0x11112222u, "/media/other"});
    const PassKey reader(volumes);
    const std::string path = dir.file("Family.kvf");
    PasswordMap repository(path, Cipher::TripleDes);
    repository.setPassphrase("secret");
    ASSERT_TRUE(repository.save());

    // OR mode: the passphrase or the PassKey alone.
    const std::string plain = dir.file("stick/plain.pkf");
    // The request is {path, bound, invalidate, andMode}, so this asks for an unbound file in OR
    // mode without invalidation.
    ASSERT_EQ(kestrova::generatePassKey(repository, {plain, false, false, false}, volumes).status,
              kestrova::PassKeyGeneration::Status::Generated);
    EXPECT_TRUE(kestrova::firstAccessLogin(path, Cipher::TripleDes, "", reader.readPassKey(plain)).succeeded());

    // After an invalidation the old PassKey is refused and the passphrase still opens.
    ASSERT_EQ(kestrova::invalidatePassKeys(repository), kestrova::InvalidationResult::Invalidated);
    EXPECT_STREQ(nameOf(outcomeOf(kestrova::firstAccessLogin(path, Cipher::TripleDes, "", reader.readPassKey(plain)))),
                 nameOf(Outcome::WrongPassKey));
    EXPECT_TRUE(kestrova::firstAccessLogin(path, Cipher::TripleDes, "secret", "").succeeded());

    // AND mode with a hardware PassKey: accepted from its stick, refused from a copy elsewhere.
    const std::string bound = dir.file("stick/bound.pkf");
    // Requests a bound file in AND mode without invalidation; the new file carries the identifier
    // set by the invalidation above.
    ASSERT_EQ(kestrova::generatePassKey(repository, {bound, true, false, true}, volumes).status,
              kestrova::PassKeyGeneration::Status::Generated);
    EXPECT_TRUE(kestrova::firstAccessLogin(path, Cipher::TripleDes, "secret", reader.readPassKey(bound)).succeeded());
    const std::string copy = dir.file("other/bound.pkf");
    fs::copy_file(bound, copy);
    EXPECT_STREQ(nameOf(outcomeOf(kestrova::firstAccessLogin(path, Cipher::TripleDes, "secret", reader.readPassKey(copy)))),
                 nameOf(Outcome::WrongPassKey));
    // In AND mode an empty PassKey is refused even with the right passphrase.
    EXPECT_STREQ(nameOf(outcomeOf(kestrova::firstAccessLogin(path, Cipher::TripleDes, "secret", ""))), nameOf(Outcome::WrongPassKey));
}
