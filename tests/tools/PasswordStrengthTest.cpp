#include "support/TempDir.h"
#include "tools/PasswordStrength.h"

#include <gtest/gtest.h>

using kestrova::ApplicationValues;
using kestrova::PasswordMap;
using kestrova::PasswordStrength;
using kestrova::StrengthRating;
using kestrova::test::TempDir;

namespace {

// The word list shipped beside the programs.
const PasswordStrength& shippedList()
{
    static const PasswordStrength strength(KESTROVA_BIN_DIR);
    return strength;
}

class StrengthWithOwnList : public testing::Test {
protected:
    TempDir dir;
    PasswordMap noEntries;

    PasswordStrength withList(const std::string& text)
    {
        kestrova::test::writeFile(dir.file("pwddict"), text);
        return PasswordStrength(dir.path());
    }
};

}  // namespace

TEST(PasswordStrength, ShortPasswordsRateZero)
{
    const PasswordMap repository;
    for (const std::string password : {"", "a", "ab", "\xC3\xA9\xC3\xA8"}) {  // "éè" is two characters
        const StrengthRating rating = shippedList().rate(password, repository);
        EXPECT_EQ(rating.total, 0) << password;
        EXPECT_EQ(rating.length, 0);
        EXPECT_EQ(rating.staticRules, 0);
        EXPECT_EQ(rating.dictionaries, 0);
    }
}

TEST(PasswordStrength, ThreeCharactersAreAlwaysKnownWords)
{
    PasswordMap repository;
    repository.addApplication("Zeta", {"user", "", "", "", "", ""});
    const StrengthRating rating = shippedList().rate("q7#", repository);
    EXPECT_EQ(rating.dictionaries, 0);  // c = 0 (word under 4) and e = 0 (password under 4)
    EXPECT_DOUBLE_EQ(rating.staticRules, 0.6);
    EXPECT_EQ(rating.total, 15);
}

TEST(PasswordStrength, ListedWordFollowedByDigits)
{
    const PasswordMap repository;
    // "garden" plus four digits: similar to a listed word, c = 0.5.
    EXPECT_DOUBLE_EQ(shippedList().wordScore("Garden1234"), 0.5);
    EXPECT_DOUBLE_EQ(shippedList().rate("Garden1234", repository).dictionaries, 0.7 * 0.5 + 0.3);
    // Five digits make it five characters longer than the word: not similar, c = 1.
    EXPECT_DOUBLE_EQ(shippedList().wordScore("Garden12345"), 1);
    EXPECT_DOUBLE_EQ(shippedList().wordScore("GARDEN"), 0);
}

TEST(PasswordStrength, KnownCases)
{
    const PasswordMap repository;
    struct Case {
        std::string password;
        int total;
        double length, staticRules, dictionaries;
    };
    const Case cases[] = {
        // Ten characters from all classes: N = 95, u about 6.3e5.
        {"qRv7#kTzWp", 97, 0.9, 1, 1},
        // Twenty small letters: u about 2.1e14, the static score is raised to 0.9.
        {"qzxjvkqzxjvkqzxjvkqz", 97, 1, 0.9, 1},
        // Eleven small letters and digits: N = 36, u about 1391.
        {"qz7xj4vkq9x", 70, 0.6, 0.2, 1},
        // All classes and long: the static score stays 1.
        {"qRv7#kTzWpXy3!", 100, 1, 1, 1},
    };
    for (const Case& c : cases) {
        const StrengthRating rating = shippedList().rate(c.password, repository);
        EXPECT_EQ(rating.total, c.total) << c.password;
        EXPECT_DOUBLE_EQ(rating.length, c.length) << c.password;
        EXPECT_DOUBLE_EQ(rating.staticRules, c.staticRules) << c.password;
        EXPECT_DOUBLE_EQ(rating.dictionaries, c.dictionaries) << c.password;
    }
}

TEST(PasswordStrength, LengthBands)
{
    const PasswordMap repository;
    struct Case {
        std::string password;  // its alphabet size N and length give u = N^length / 9.4608e13
        double length;
        double staticRules;
    };
    const Case cases[] = {
        {"qzxjvkqzx", 0, 0},            // 26^9: u = 0.057
        {"qzxjvkqzxj", 0.2, 0},         // 26^10: u = 1.49
        {"qzxjvkqzxjv", 0.2, 0},        // 26^11: u = 38.7
        {"qZ7jvKqz9", 0.4, 0.6},        // 62^9: u = 143
        {"qzxjvkqzxjvk", 0.6, 0},       // 26^12: u = 1006
        {"qzxjvkqzxjvkq", 0.8, 0},      // 26^13: u = 26161
        {"qzxjvkqzxjvkqz", 0.9, 0},     // 26^14: u = 6.8e5
        {"qzxjvkqzxjvkqzx", 1, 0},      // 26^15: u = 1.8e7, below the raise
        {"qzxjvkqzxjvkqzxj", 1, 0.9},   // 26^16: u = 4.6e8, static score raised
        {"7777777777777777", 1, 0.9},   // digits alone still count 26 symbols
    };
    for (const Case& c : cases) {
        const StrengthRating rating = shippedList().rate(c.password, repository);
        EXPECT_DOUBLE_EQ(rating.length, c.length) << c.password;
        EXPECT_DOUBLE_EQ(rating.staticRules, c.staticRules) << c.password;
    }
}

TEST(PasswordStrength, SpecialsAreWholeCharacters)
{
    const PasswordMap repository;
    // "è" and "£" are specials; a letter beside them earns the specials-and-letters score.
    EXPECT_DOUBLE_EQ(shippedList().rate("qzx\xC3\xA8", repository).staticRules, 0.4);
    EXPECT_DOUBLE_EQ(shippedList().rate("qzx\xC2\xA3", repository).staticRules, 0.4);
    EXPECT_DOUBLE_EQ(shippedList().rate("qzx\xC3\xBC", repository).staticRules, 0);  // "ü" is not one
}

TEST_F(StrengthWithOwnList, WordTestRules)
{
    const PasswordStrength strength = withList("<English>\r\nhorse\r\n\r\nbattery\nstaple\nab\nhouseboat\n</English>\n");
    struct Case {
        std::string password;
        double score;
    };
    const Case cases[] = {
        {"horse", 0},                 // listed
        {"HoRsE", 0},                 // compared in lower case
        {"horses", 0.5},              // contains a listed word, one longer
        {"horse1234", 0.5},           // four longer
        {"horse12345", 1},            // five longer: not similar
        {"house", 0.5},               // inside a longer listed word
        {"abxyzw", 1},                // "ab" is too short to count
        {"xyzzy", 1},                 // unknown
        {"xyzzy horse", 1},           // the first unknown word decides
        {"horse battery staple", 0},  // every word listed: the last decides
        {"horse staples", 0.5},
        {"staples horse", 0},
        {"horse  staple", 0},         // the empty word between two blanks is weak, the test goes on
        {"horse ", 0},                // and so is an empty last word
        {"cat dog", 0},               // short words are weak
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(strength.wordScore(c.password), c.score) << c.password;
}

TEST_F(StrengthWithOwnList, WithoutAListLongWordsAreUnknown)
{
    const PasswordStrength none(dir.file("missing"));
    EXPECT_DOUBLE_EQ(none.wordScore("password"), 1);
    EXPECT_DOUBLE_EQ(none.wordScore("abc password"), 1);
    EXPECT_DOUBLE_EQ(none.wordScore("abc xyz"), 0);
    EXPECT_DOUBLE_EQ(withList("").wordScore("password"), 1);
    EXPECT_EQ(none.rate("password", noEntries).dictionaries, 1);
}

TEST(PasswordStrength, RepositoryTestTakesTheFirstMatchingEntryAndFieldOrder)
{
    PasswordMap repository;
    //                           username      password  note                    url
    repository.addApplication("Alpha Mail", {"bob.smith", "", "pin is 4242 for card", "www.mail.example", "", ""});
    repository.addApplication("Beta", {"carol", "", "", "", "", ""});
    struct Case {
        std::string password;
        double score;
    };
    const Case cases[] = {
        {"Bob.Smith", 0},                  // the user name, case aside
        {"bob.smith2024", 0},              // contains it, four longer
        {"bob.smith20245", 1},             // five longer: not alike
        {"xcarolx", 0},                    // a later entry's user name
        {"alphamail", 1},                  // not contained either way
        {"Alpha Mail!", 0.3},              // the name
        {"mail.example", 0.5},             // inside the URL, four shorter
        {"example", 1},                    // inside the URL, but far shorter
        {"pin is 4242 for card", 0.8},     // the note
        {"bob", 0},                        // under four characters: weak whatever it is
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PasswordStrength::repositoryScore(c.password, repository), c.score) << c.password;
}

TEST(PasswordStrength, EmptyFieldsMatchNothing)
{
    PasswordMap repository;
    repository.addApplication("Somewhere", {"", "", "", "", "", ""});
    EXPECT_DOUBLE_EQ(PasswordStrength::repositoryScore("qzxj", repository), 1);
}

TEST(PasswordStrength, StoredUserNameLowersTheTotal)
{
    PasswordMap repository;
    repository.addApplication("Mail", {"qzxjvkqzxjvkqzxjvkqz", "", "", "", "", ""});
    const StrengthRating rating = shippedList().rate("qzxjvkqzxjvkqzxjvkqz", repository);
    EXPECT_DOUBLE_EQ(rating.dictionaries, 0.7);
    EXPECT_EQ(rating.total, 82);  // 0.25 + 0.225 + 0.35
}
