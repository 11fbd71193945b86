#include "support/TempDir.h"
#include "tools/PasswordStrength.h"
#include "tools/Utf8Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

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

namespace {

// The word test done the plain way, going through every line of the list for every word: the
// answers the estimator must give.
double scanningWordScore(const std::string& listText, std::string_view password)
{
    std::vector<std::string_view> lines;
    for (std::string_view rest = listText; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    enum class Match { Weak, Similar, NotFound };
    const auto testWord = [&](std::string_view word) {
        const std::size_t wordLength = kestrova::utf8::characterCount(word);
        if (wordLength < 4)
            return Match::Weak;
        const std::string lowered = kestrova::utf8::toLower(word);
        Match result = Match::NotFound;
        for (std::string_view line : lines) {
            if (line.empty())
                continue;
            if (line == lowered)
                return Match::Weak;
            if (line.size() < 4 || (lowered.find(line) == std::string::npos && line.find(lowered) == std::string::npos))
                continue;
            const long lineLength = static_cast<long>(kestrova::utf8::characterCount(line));
            if (lineLength >= 4 && static_cast<long>(wordLength) - lineLength <= 4)
                result = Match::Similar;
        }
        return result;
    };
    Match last = Match::Weak;
    for (std::size_t start = 0;;) {
        const std::size_t space = password.find(' ', start);
        last = testWord(password.substr(start, space == std::string_view::npos ? space : space - start));
        if (last == Match::NotFound || space == std::string_view::npos)
            break;
        start = space + 1;
    }
    return last == Match::NotFound ? 1 : last == Match::Similar ? 0.5 : 0;
}

}  // namespace

TEST_F(StrengthWithOwnList, IndexedListAnswersAsAScanOfItsLines)
{
    const std::string list = "<English>\r\nabandon\r\nhorse\r\n\r\nhouseboat\r\nzygote\r\n</English>\r\n"
                             "\n<Italiano>\ncitt\xC3\xA0\nperch\xC3\xA9\nab\n\n\nzucca\n</Italiano>\nlast line without end";
    const PasswordStrength strength = withList(list);
    const std::string words[] = {
        "abandon", "ABANDON", "Abandon1", "zygote", "zygotes", "zucca", "ZUCCA2024", "xzucca",   // first and last of a section
        "horse", "HoRsE", "horses", "horse12345", "hous", "ouse", "useboa", "houseboats",            // inside and around
        "citt\xC3\xA0", "CITT\xC3\x80", "citt\xC3\xA01234", "perch\xC3\xA9", "perche",           // accents in both cases
        "<English>", "<english>", "nglish>", "English", "</Italiano>", "<Italiano>x",                // the section lines
        "last line without end", "line without", "without end!",                                     // the unended last line
        "xyzzy", "abxyzw", "qRv7#kTzWp", "    ", "\r\r\r\r", "horse\r",                              // unknown, blanks, CRs
        "horse zucca", "zucca xyzzy horse", "horse  zygote", "abandon horses", "horse ",             // several words
    };
    for (const std::string& word : words)
        EXPECT_DOUBLE_EQ(strength.wordScore(word), scanningWordScore(list, word)) << word;
}

TEST(PasswordStrength, ShippedListAnswersAsAScanOfItsLines)
{
    const std::string list = kestrova::test::readFile(std::string(KESTROVA_BIN_DIR) + "/pwddict");
    std::vector<std::string> lines;
    std::istringstream text(list);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    ASSERT_GT(lines.size(), 1000u);
    // Every section's first and last words, and words spread over the whole list, as they are,
    // in capitals, one longer, cut short at both ends and run into a second word.
    std::vector<std::string> words;
    for (std::size_t i = 0; i < lines.size(); i += lines.size() / 10)
        words.push_back(lines[i]);
    for (std::size_t i = 1; i + 1 < lines.size(); ++i)
        if (lines[i].starts_with('<') || lines[i + 1].starts_with('<'))
            words.push_back(lines[i]);
    const std::size_t listed = words.size();
    for (std::size_t i = 0; i < listed; ++i) {
        const std::string& word = words[i];
        words.push_back(kestrova::utf8::toCapital(word.substr(0, 1)) + word.substr(1) + "7");
        if (word.size() > 4)
            words.push_back(word.substr(1, word.size() - 2));
        words.push_back(word + "qx " + word);
    }
    for (const std::string& word : words)
        EXPECT_DOUBLE_EQ(shippedList().wordScore(word), scanningWordScore(list, word)) << word;
}

TEST_F(StrengthWithOwnList, ListIsReadOncePerProcess)
{
    // A list that is not there yet is looked for again.
    EXPECT_DOUBLE_EQ(PasswordStrength(dir.path()).wordScore("horse"), 1);
    const PasswordStrength first = withList("horse\nbattery\n");
    EXPECT_DOUBLE_EQ(first.wordScore("horse"), 0);
    // A list changed or removed afterwards is not read again, by this estimator or a new one.
    kestrova::test::writeFile(dir.file("pwddict"), "staple\n");
    EXPECT_DOUBLE_EQ(first.wordScore("battery"), 0);
    EXPECT_DOUBLE_EQ(PasswordStrength(dir.path()).wordScore("staple"), 1);
    std::filesystem::remove(dir.file("pwddict"));
    EXPECT_DOUBLE_EQ(PasswordStrength(dir.path()).wordScore("horse1"), 0.5);
}

TEST_F(StrengthWithOwnList, ThreadsRatingAtOnceShareOneList)
{
    kestrova::test::writeFile(dir.file("pwddict"), "horse\nbattery\nstaple\n");
    std::vector<double> scores(8, -1);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < scores.size(); ++i)
        threads.emplace_back([&, i] { scores[i] = PasswordStrength(dir.path()).wordScore("horse battery staple1"); });
    for (std::thread& thread : threads)
        thread.join();
    for (double score : scores)
        EXPECT_DOUBLE_EQ(score, 0.5);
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
