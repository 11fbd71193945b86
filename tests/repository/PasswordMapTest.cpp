/*
 * Tests PasswordMap, the table of named application entries held with a passphrase, lock flag,
 * identifier, favourites and tree text. The tests cover the table operations, the packing of entry
 * values, and save and load round trips under both ciphers. They also hand text to parsePlaintext
 * directly, to check header words, duplicates, malformed input and the conversion of legacy
 * markers. Table and parse tests use a default-built map; file tests get a temporary path and run
 * once per cipher.
 */
#include "repository/Encrypt.h"
#include "repository/PasswordMap.h"
#include "support/CipherPrinter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

using kestrova::ApplicationValues;
using kestrova::DecryptionError;
using kestrova::Cipher;
using kestrova::PasswordMap;
using kestrova::test::TempDir;

namespace {

// The note holds a CR LF pair, to show that line breaks survive packing, saving and loading.
ApplicationValues values(const std::string& password, const std::string& url = "")
{
    return {"user", password, "note\r\nline two", url, "01/02/2030 10:00:00", "extra"};
}

}  // namespace

// addApplication returns true even for a name already present, but keeps the first values;
// setApplication overwrites them and does not add a second entry.
TEST(PasswordMapTable, AddKeepsTheFirstValueAndSetReplacesIt)
{
    PasswordMap map;
    EXPECT_TRUE(map.addApplication("Mail", values("first")));
    EXPECT_TRUE(map.addApplication("Mail", values("second")));
    EXPECT_EQ(map.getApplication("Mail").password, "first");
    map.setApplication("Mail", values("third"));
    EXPECT_EQ(map.getApplication("Mail"), values("third"));
    EXPECT_EQ(map.entryCount(), 1);
}

// An empty name is refused by add and ignored by set; deleteApplication returns how many entries
// it removed and matches names case-sensitively.
TEST(PasswordMapTable, EmptyAndUnknownNames)
{
    PasswordMap map;
    EXPECT_FALSE(map.addApplication("", values("x")));
    map.setApplication("", values("x"));
    EXPECT_EQ(map.entryCount(), 0);
    EXPECT_EQ(map.getApplication(""), ApplicationValues{});
    EXPECT_EQ(map.getApplication("nobody"), ApplicationValues{});
    EXPECT_EQ(map.deleteApplication(""), 0);
    EXPECT_EQ(map.deleteApplication("nobody"), 0);
    map.addApplication("Mail", values("x"));
    EXPECT_EQ(map.deleteApplication("mail"), 0);
    EXPECT_EQ(map.deleteApplication("Mail"), 1);
    EXPECT_EQ(map.entryCount(), 0);
}

// Sorted by unsigned byte value: digits, then uppercase, then lowercase, with a prefix before its
// extensions, and the 0xC3 lead byte of a UTF-8 name after every ASCII name.
TEST(PasswordMapTable, NamesAreInUnsignedByteOrder)
{
    PasswordMap map;
    for (const char* name : {"zeta", "\xC3\xA9t\xC3\xA9", "alpha", "Alpha", "alphabet", "0day"})
        map.addApplication(name, values("x"));
    const std::vector<std::string> expected{"0day", "Alpha", "alpha", "alphabet", "zeta", "\xC3\xA9t\xC3\xA9"};
    EXPECT_EQ(map.names(), expected);
}

// unpackValues fills fields in order; text after the last tag present goes to that field, and the
// fields after it stay empty, as when "rest" becomes the url.
TEST(PasswordMapTable, OlderPackedValuesLackTheLastSeparators)
{
    struct Case {
        std::string packed;
        ApplicationValues expected;
    };
    const std::vector<Case> cases{
        {"u</_USERNAME><_PASSWORD>p</_PASSWORD><_NOTE>n</_NOTE><_URL>u1</_URL><_EXPIRATION>e",
         {"u", "p", "n", "u1", "e", ""}},
        {"u</_USERNAME><_PASSWORD>p</_PASSWORD><_NOTE>n</_NOTE><_URL>rest", {"u", "p", "n", "rest", "", ""}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasswordMap::unpackValues(c.packed), c.expected) << c.packed;
    const ApplicationValues full{"a", "b", "c", "d", "e", "f"};
    EXPECT_EQ(PasswordMap::unpackValues(PasswordMap::packValues(full)), full);
}

// Names are searched in order Aaa, Bank, Zed; Aaa's "EXAMPLE.org" does not match "example"
// case-sensitively, so Bank is the first match and Zed is never reached. A miss returns an empty
// name.
TEST(PasswordMapTable, FindByUrlTakesTheFirstSubstringMatchInNameOrder)
{
    PasswordMap map;
    map.addApplication("Zed", values("z", "https://example.com/login"));
    map.addApplication("Bank", values("b", "https://bank.example.com"));
    map.addApplication("Aaa", values("a", "EXAMPLE.org"));
    const auto match = map.findByUrl("example");
    EXPECT_EQ(match.name, "Bank");
    EXPECT_EQ(match.password, "b");
    EXPECT_EQ(match.username, "user");
    EXPECT_EQ(match.extraPassword, "extra");
    EXPECT_EQ(map.findByUrl("nowhere").name, "");
}

// Each map gets a fresh 15-digit identifier at construction, and regenerateIdentifier replaces it.
TEST(PasswordMapHeader, IdentifiersAreFifteenDigitsAndFreshEachTime)
{
    PasswordMap first, second;
    for (const auto* map : {&first, &second}) {
        ASSERT_EQ(map->identifier().size(), 15u);
        EXPECT_TRUE(std::all_of(map->identifier().begin(), map->identifier().end(), ::isdigit));
    }
    EXPECT_NE(first.identifier(), second.identifier());
    const std::string before = first.identifier();
    first.regenerateIdentifier();
    EXPECT_NE(first.identifier(), before);
}

class PasswordMapFile : public testing::TestWithParam<Cipher> {
protected:
    TempDir dir;
    std::string path = dir.file("repo.kvf");
};

// Favourites are saved with a duplicate and must come back unchanged; the equal buildPlaintext
// shows that the loaded map would write the same text.
TEST_P(PasswordMapFile, SaveAndLoadRoundTripEveryMember)
{
    PasswordMap saved(path, GetParam());
    saved.setPassphrase("pass phrase");
    saved.setLockFlag(true);
    saved.addApplication("Mail", values("pw", "https://mail"));
    saved.addApplication("Bank", {"u", "p", "", "", "", ""});
    saved.setFavourites({"Mail", "Bank", "Mail"});
    saved.setTreeText("Internet<_IMAGE/>32<_TREE_TYPE/>1\r\n\tMail<_IMAGE/>2<_TREE_TYPE/>2\r\n");
    ASSERT_TRUE(saved.save());

    PasswordMap loaded(path, GetParam());
    EXPECT_TRUE(loaded.load("pass phrase").records("pass phrase"));
    EXPECT_EQ(loaded.passphrase(), "pass phrase");
    EXPECT_TRUE(loaded.lockFlag());
    EXPECT_EQ(loaded.identifier(), saved.identifier());
    EXPECT_EQ(loaded.names(), saved.names());
    EXPECT_EQ(loaded.getApplication("Mail"), values("pw", "https://mail"));
    EXPECT_EQ(loaded.getApplication("Bank"), saved.getApplication("Bank"));
    EXPECT_EQ(loaded.favourites(), saved.favourites());
    EXPECT_EQ(loaded.treeText(), saved.treeText());
    EXPECT_EQ(loaded.buildPlaintext(), saved.buildPlaintext());
}

// A repository with no entries, no favourites and a cleared lock flag must still load as a
// repository.
TEST_P(PasswordMapFile, EmptyRepositoryRoundTrips)
{
    PasswordMap saved(path, GetParam());
    saved.setPassphrase("p");
    saved.setTreeText("Internet<_IMAGE/>32<_TREE_TYPE/>\n");
    ASSERT_TRUE(saved.save());
    PasswordMap loaded(path, GetParam());
    ASSERT_TRUE(loaded.load("p").records("p"));
    EXPECT_EQ(loaded.entryCount(), 0);
    EXPECT_TRUE(loaded.favourites().empty());
    EXPECT_EQ(loaded.treeText(), saved.treeText());
    EXPECT_FALSE(loaded.lockFlag());
}

// saveTo writes only the given file: filePath stays as it was and nothing is written there.
TEST_P(PasswordMapFile, SaveToAnotherTargetLeavesThePathAlone)
{
    PasswordMap map(path, GetParam());
    map.setPassphrase("p");
    ASSERT_TRUE(map.saveTo(dir.file("backup.kvf")));
    EXPECT_FALSE(std::filesystem::exists(path));
    PasswordMap copy(dir.file("backup.kvf"), GetParam());
    EXPECT_TRUE(copy.load("p").records("p"));
}

TEST_P(PasswordMapFile, LoadedTreeTextOutlivesSavesAndKeepsNoOldPlaintext)
{
    const std::string tree = "Internet<_IMAGE/>32<_TREE_TYPE/>1\r\n\tMail<_IMAGE/>2<_TREE_TYPE/>2\r\n";
    PasswordMap saved(path, GetParam());
    saved.setPassphrase("p");
    saved.addApplication("Mail", values("pw"));
    saved.setTreeText(tree);
    ASSERT_TRUE(saved.save());

    PasswordMap map(path, GetParam());
    ASSERT_TRUE(map.load("p").records("p"));
    EXPECT_EQ(map.treeText(), tree);
    // A save writes the stored tree again, and nothing holds the loaded plaintext any longer.
    const std::weak_ptr<const kestrova::SecureBuffer> loadedText = map.serialisedText();
    map.addApplication("Bank", values("pw2"));
    ASSERT_TRUE(map.save());
    EXPECT_TRUE(loadedText.expired());
    EXPECT_EQ(map.treeText(), tree);
    ASSERT_TRUE(map.saveTo(dir.file("other.kvf")));
    EXPECT_EQ(map.treeText(), tree);

    PasswordMap reloaded(dir.file("other.kvf"), GetParam());
    ASSERT_TRUE(reloaded.load("p").records("p"));
    EXPECT_EQ(reloaded.treeText(), tree);
    EXPECT_EQ(reloaded.names(), (std::vector<std::string>{"Bank", "Mail"}));
}

INSTANTIATE_TEST_SUITE_P(BothCiphers, PasswordMapFile, testing::Values(Cipher::TripleDes, Cipher::Aes),
                         [](const auto& info) { return info.param == Cipher::Aes ? "Aes" : "TripleDes"; });

// A wrong passphrase shows as a non-repository result under AES and as a DecryptionError under
// TripleDES; in both cases the passphrase stays empty. A missing file loads as no repository.
TEST(PasswordMapLoad, WrongPassphraseShowsPerCipher)
{
    TempDir dir;
    for (Cipher cipher : {Cipher::TripleDes, Cipher::Aes}) {
        PasswordMap map(dir.file("r.kvf"), cipher);
        map.setPassphrase("right");
        ASSERT_TRUE(map.save());
        PasswordMap other(dir.file("r.kvf"), cipher);
        if (cipher == Cipher::Aes)
            EXPECT_FALSE(other.load("wrong").isRepository());
        else
            EXPECT_THROW(other.load("wrong"), DecryptionError);
        EXPECT_EQ(other.passphrase(), "");
    }
    PasswordMap missing(dir.file("absent.kvf"), Cipher::TripleDes);
    EXPECT_FALSE(missing.load("x").isRepository());
}

// Plaintexts handed to the parser directly.
class PasswordMapParse : public testing::Test {
protected:
    PasswordMap map;
};

TEST_F(PasswordMapParse, HeaderlessPlaintextKeepsIdentifierAndClearsLock)
{
    map.setLockFlag(true);
    const std::string identifier = map.identifier();
    // The text has no header before the passphrase, so the lock flag is cleared and the identifier
    // kept.
    ASSERT_EQ(map.parsePlaintext("pw</_PASSPHRASE><_APPLICATION>A<_USERNAME>u</_EXTRAPWD></_APPLICATION><_APPLICATION>"
                                 "</_APPLICATION><_CACHE_ITEM></_CACHE_ITEM><_TREE_BEGIN>")
                  .storedPassphrase,
              "pw");
    EXPECT_FALSE(map.lockFlag());
    EXPECT_EQ(map.identifier(), identifier);
    EXPECT_EQ(map.getApplication("A").username, "u");
}

// "filelock" followed by digits sets the lock and the identifier, "nofile" clears the lock and
// sets the identifier, and any other header clears the lock and keeps the identifier.
TEST_F(PasswordMapParse, HeaderWordsSetLockAndIdentifier)
{
    const std::string rest = "</_PASSPHRASE><_APPLICATION></_APPLICATION><_CACHE_ITEM></_CACHE_ITEM><_TREE_BEGIN>";
    map.parsePlaintext("filelock123456789012345<_PASSPHRASE>p" + rest);
    EXPECT_TRUE(map.lockFlag());
    EXPECT_EQ(map.identifier(), "123456789012345");
    map.parsePlaintext("nofile999<_PASSPHRASE>p" + rest);
    EXPECT_FALSE(map.lockFlag());
    EXPECT_EQ(map.identifier(), "999");
    map.setLockFlag(true);
    map.parsePlaintext("other<_PASSPHRASE>p" + rest);
    EXPECT_FALSE(map.lockFlag());
    EXPECT_EQ(map.identifier(), "999");
}

TEST_F(PasswordMapParse, LaterDuplicatesWinAndLooseEndsAreRead)
{
    // The second "A" replaces the first, the nameless entry is kept under the empty name, "B" is
    // read up to the closing application tag, and the tree is the text after its marker.
    ASSERT_EQ(map.parsePlaintext("nofile1<_PASSPHRASE>p</_PASSPHRASE><_APPLICATION>"
                                 "A<_USERNAME>first</_EXTRAPWD></_APPLICATION><_APPLICATION>"
                                 "A<_USERNAME>second</_EXTRAPWD></_APPLICATION><_APPLICATION>"
                                 "<_USERNAME>nameless</_EXTRAPWD></_APPLICATION><_APPLICATION>"
                                 "B<_USERNAME>unclosed"
                                 "</_APPLICATION><_CACHE_ITEM>A</_CACHE_ITEM><_CACHE_ITEM>B"
                                 "</_CACHE_ITEM><_TREE_BEGIN>tree")
                  .storedPassphrase,
              "p");
    EXPECT_EQ(map.getApplication("A").username, "second");
    EXPECT_EQ(map.getApplication("B").username, "unclosed");
    // An entry without a name is kept, so saving the repository does not lose it.
    EXPECT_EQ(map.names(), (std::vector<std::string>{"", "A", "B"}));
    EXPECT_NE(map.buildPlaintext().view().find("<_USERNAME>nameless</_EXTRAPWD>"), std::string::npos);
    EXPECT_EQ(map.favourites(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(map.treeText(), "tree");
}

TEST_F(PasswordMapParse, NotARepositoryChangesNothing)
{
    map.setPassphrase("kept");
    map.addApplication("Mail", values("pw"));
    map.setFavourites({"Mail"});
    map.setTreeText("tree");
    const std::string before(map.buildPlaintext().view());
    // The fourth text uses an explicit length, so its embedded NUL byte stays part of the string.
    for (const std::string& text : {std::string(""), std::string("random bytes"),
                                    std::string("p</_PASSPHRASE><_APPLICATION></_APPLICATION><_CACHE_ITEM>"),
                                    std::string("p</_PASSPHRASE><_APPLICATION>\0</_APPLICATION><_CACHE_ITEM>"
                                                "</_CACHE_ITEM><_TREE_BEGIN>",
                                                76)}) {
        EXPECT_FALSE(map.parsePlaintext(text).isRepository());
        // Parsing is all or nothing: rejected text leaves the whole map unchanged.
        EXPECT_EQ(map.buildPlaintext(), before);
    }
}

TEST_F(PasswordMapParse, LegacyMarkersAreConverted)
{
    // Older marker byte sequences are recognised and mapped to the current fields and tree tags;
    // here "nofile111" sets identifier 111 and the entry has no extra password.
    const std::string legacy = "nofile111\xA3\xA3\xA3" "old pw\xB0\xB0\xB0"
                               "Mail$$$bob%%%secret!!!a note===http://mail)))01/01/2020 00:00:00&&&"
                               "(((Mail???TTTInternet^=^=32@@@@\xE7\xE7" "1\r\n";
    ASSERT_EQ(map.parsePlaintext(legacy).storedPassphrase, "old pw");
    EXPECT_EQ(map.identifier(), "111");
    const ApplicationValues mail = map.getApplication("Mail");
    EXPECT_EQ(mail.username, "bob");
    EXPECT_EQ(mail.password, "secret");
    EXPECT_EQ(mail.note, "a note");
    EXPECT_EQ(mail.url, "http://mail");
    EXPECT_EQ(mail.expiration, "01/01/2020 00:00:00");
    EXPECT_EQ(mail.extraPassword, "");
    EXPECT_EQ(map.favourites(), std::vector<std::string>{"Mail"});
    EXPECT_EQ(map.treeText(), "Internet<_IMAGE/>32<_TREE_TYPE/>1\r\n");
}

TEST_F(PasswordMapParse, CurrentDataHoldingThreeDegreeBytesIsConvertedToo)
{
    // Three 0xB0 bytes in a password mark the plaintext as legacy, so "===" in the note becomes
    // a separator: the file format cannot tell the two apart.
    PasswordMap source;
    source.setPassphrase("p");
    source.addApplication("A", {"u", "\xB0\xB0\xB0", "x===y", "", "", ""});
    ASSERT_EQ(map.parsePlaintext(source.buildPlaintext()).storedPassphrase, "p");
    // Once converted, current tags read as entry content, so the password and the url keep tag
    // text.
    const ApplicationValues converted = map.getApplication("A");
    EXPECT_EQ(converted.username, "u");
    EXPECT_EQ(converted.password, "</_PASSPHRASE><_APPLICATION>");
    EXPECT_EQ(converted.note, "x");
    EXPECT_EQ(converted.url, "y</_NOTE><_URL>");
}
