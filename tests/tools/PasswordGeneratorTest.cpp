/*
 * Tests the password generator in both modes. Random passwords are checked for length, allowed
 * character classes, the letter-and-digit and special-character rules, and for even spread with
 * Pearson's chi-square against fixed thresholds. Mnemonic passwords come from a word list written
 * into a per-test temporary folder and are checked for section choice, length in characters,
 * capitalisation and look-alike substitutions; a last test reads the word list built with the
 * program.
 */
#include "support/TempDir.h"
#include "tools/PasswordGenerator.h"
#include "tools/Utf8Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using kestrova::CharacterTypes;
using kestrova::GeneratorOptions;
using kestrova::PasswordGenerator;
using kestrova::test::TempDir;
namespace utf8 = kestrova::utf8;

namespace {

const std::string Lower = "abcdefghijklmnopqrstuvwxyz";
const std::string Upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string Digits = "0123456789";

// Chi-square thresholds whose upper tail probability is below 1e-10, by degrees of freedom: a fair
// source fails them about once in ten billion runs, a biased one (a missing letter or digit, a
// skewed choice) fails them every time at the sample sizes used here.
double chiSquareLimit(int degreesOfFreedom)
{
    // Degrees of freedom are the number of categories minus one: 26 small letters give 25, 52
    // letters 51, 10 digits 9, 34 specials 33, two classes 1 and three words 2.
    switch (degreesOfFreedom) {
    case 1: return 41.9;
    case 2: return 46.1;
    case 9: return 65.9;
    case 25: return 98.9;
    case 33: return 113.3;
    case 51: return 143.5;
    }
    // An unlisted count is reported as a failure and returns 0, so the EXPECT_LT that uses it
    // fails as well.
    ADD_FAILURE() << "no threshold for " << degreesOfFreedom << " degrees of freedom";
    return 0;
}

// Pearson's statistic of observed counts against expected probabilities, category by category.
double chiSquare(const std::map<std::string, long>& counts, const std::map<std::string, double>& probabilities)
{
    long total = 0;
    for (const auto& [category, count] : counts)
        total += count;
    double statistic = 0;
    // Sums over the expected categories only, so one never produced counts as observed 0 and adds
    // its whole expected value; every probability must be above zero. Example: counts a 6 and b 4
    // against 0.5 each give total 10, expected 5 and statistic (1 + 1) / 5 = 0.4.
    for (const auto& [category, probability] : probabilities) {
        const double expected = probability * static_cast<double>(total);
        const auto found = counts.find(category);
        const double observed = found == counts.end() ? 0 : static_cast<double>(found->second);
        statistic += (observed - expected) * (observed - expected) / expected;
    }
    return statistic;
}

std::map<std::string, double> evenly(const std::vector<std::string_view>& categories)
{
    std::map<std::string, double> probabilities;
    for (std::string_view category : categories)
        probabilities[std::string(category)] = 1.0 / static_cast<double>(categories.size());
    return probabilities;
}

std::map<std::string, double> evenly(const std::string& asciiCategories)
{
    // Splits the text into characters, so each letter of an ASCII string becomes its own category.
    return evenly(utf8::characters(asciiCategories));
}

// The special set defaults to the program's own DefaultSpecialSet.
GeneratorOptions randomOptions(int length, CharacterTypes type, bool caseSensitive, bool special = false,
                               std::string set = kestrova::DefaultSpecialSet)
{
    GeneratorOptions options;
    options.length = length;
    options.type = type;
    options.caseSensitive = caseSensitive;
    options.special = special;
    options.specialSet = std::move(set);
    return options;
}

bool containsAnyOf(const std::string& text, const std::string& characters)
{
    return text.find_first_of(characters) != std::string::npos;
}

class RandomPasswords : public testing::Test {
protected:
    // An empty folder is enough for random passwords; a mnemonic test below shows it yields no
    // word list.
    PasswordGenerator generator{""};

    // Counts every character of `count` generated passwords.
    std::map<std::string, long> characterCounts(const GeneratorOptions& options, int count)
    {
        std::map<std::string, long> counts;
        for (int i = 0; i < count; ++i) {
            const std::string password = generator.generate(options);
            // Keys are whole UTF-8 characters, so a character longer than one byte is one category
            // rather than several bytes.
            for (std::string_view character : utf8::characters(password))
                ++counts[std::string(character)];
        }
        return counts;
    }
};

}  // namespace

TEST_F(RandomPasswords, HaveTheRequestedLengthAndOnlyTheAllowedClasses)
{
    struct Case {
        CharacterTypes type;
        bool caseSensitive;
        std::string allowed;
    };
    // Without case sensitivity letters are small only; for Numbers the flag changes nothing.
    const Case cases[] = {
        {CharacterTypes::Both, false, Lower + Digits},
        {CharacterTypes::Both, true, Lower + Upper + Digits},
        {CharacterTypes::Letters, false, Lower},
        {CharacterTypes::Letters, true, Lower + Upper},
        {CharacterTypes::Numbers, false, Digits},
        {CharacterTypes::Numbers, true, Digits},
    };
    for (const Case& c : cases) {
        for (int length : {1, 2, 3, 4, 8, 32, 77}) {
            for (int i = 0; i < 50; ++i) {
                const std::string password = generator.generate(randomOptions(length, c.type, c.caseSensitive));
                ASSERT_EQ(password.size(), static_cast<size_t>(length));
                ASSERT_EQ(password.find_first_not_of(c.allowed), std::string::npos)
                    << password << " type " << static_cast<int>(c.type);
            }
        }
    }
}

TEST_F(RandomPasswords, ZeroOrNegativeLengthGivesAnEmptyPassword)
{
    EXPECT_EQ(generator.generate(randomOptions(0, CharacterTypes::Both, true, true)), "");
    EXPECT_EQ(generator.generate(randomOptions(-5, CharacterTypes::Both, true, true)), "");
}

TEST_F(RandomPasswords, BothTypesAboveThreeCharactersHoldALetterAndADigit)
{
    // Length 4 is the first that must hold both classes: if each character were an independent
    // draw with letters twice as likely as digits, as the case-insensitive test below finds, a
    // 4-character password would be all letters 16/81 of the time, about 600 in 3000.
    for (int length : {4, 5, 6, 10}) {
        for (int i = 0; i < 3000; ++i) {
            const std::string password = generator.generate(randomOptions(length, CharacterTypes::Both, true));
            ASSERT_TRUE(containsAnyOf(password, Lower + Upper)) << password;
            ASSERT_TRUE(containsAnyOf(password, Digits)) << password;
        }
    }
}

TEST_F(RandomPasswords, UpToThreeCharactersMayBeAllLettersOrAllDigits)
{
    bool onlyLetters = false;
    bool onlyDigits = false;
    // Stops once both kinds have shown up; with letters drawn two times in three, all three digits
    // comes up 1/27 of the time, about 111 in 3000.
    for (int i = 0; i < 3000 && !(onlyLetters && onlyDigits); ++i) {
        const std::string password = generator.generate(randomOptions(3, CharacterTypes::Both, false));
        onlyLetters = onlyLetters || !containsAnyOf(password, Digits);
        onlyDigits = onlyDigits || !containsAnyOf(password, Lower);
    }
    EXPECT_TRUE(onlyLetters);
    EXPECT_TRUE(onlyDigits);
}

TEST_F(RandomPasswords, LettersAreUniformOverAToZ)
{
    // 26 characters in each of 1500 passwords give 39000 draws, 1500 expected per letter; the size
    // check also rules out anything outside a to z.
    const auto counts = characterCounts(randomOptions(26, CharacterTypes::Letters, false), 1500);
    EXPECT_EQ(counts.size(), 26u);
    EXPECT_LT(chiSquare(counts, evenly(Lower)), chiSquareLimit(25));
}

TEST_F(RandomPasswords, CapitalsAreAsLikelyAsSmallLetters)
{
    const auto counts = characterCounts(randomOptions(52, CharacterTypes::Letters, true), 1500);
    EXPECT_EQ(counts.size(), 52u);
    EXPECT_LT(chiSquare(counts, evenly(Lower + Upper)), chiSquareLimit(51));
}

TEST_F(RandomPasswords, DigitsAreUniformOverZeroToNine)
{
    const auto counts = characterCounts(randomOptions(20, CharacterTypes::Numbers, false), 1000);
    EXPECT_EQ(counts.size(), 10u);
    EXPECT_LT(chiSquare(counts, evenly(Digits)), chiSquareLimit(9));
}

TEST_F(RandomPasswords, BothTypesPickLettersTwiceAsOftenAsDigits)
{
    // Three characters: too short for the letter and digit fix-ups, so every choice is a raw draw.
    std::map<std::string, long> classes;
    // Only letters and digits can appear here, so whatever is not a digit counts as a letter;
    // 30000 draws should split about 20000 to 10000.
    for (const auto& [character, count] : characterCounts(randomOptions(3, CharacterTypes::Both, false), 10000))
        classes[containsAnyOf(character, Digits) ? "digit" : "letter"] += count;
    EXPECT_LT(chiSquare(classes, {{"letter", 2.0 / 3}, {"digit", 1.0 / 3}}), chiSquareLimit(1));
}

TEST_F(RandomPasswords, TwoGeneratorsMadeTogetherDiffer)
{
    const PasswordGenerator first(""), second("");
    const auto options = randomOptions(32, CharacterTypes::Both, true);
    // Two generators built back to back must not share a seed; two fair 32-character draws
    // coinciding is too unlikely to matter.
    EXPECT_NE(first.generate(options), second.generate(options));
}

TEST_F(RandomPasswords, SpecialCharactersAreWholeCharactersOfTheSet)
{
    const auto set = utf8::characters(kestrova::DefaultSpecialSet);
    ASSERT_EQ(set.size(), 34u);
    const std::set<std::string_view> specials(set.begin(), set.end());
    for (int length : {1, 3, 4, 10, 20}) {
        // The number of specials allowed is 30% of the length rounded down, but at least one:
        // lengths 1, 3 and 4 allow 1, 10 allows 3 and 20 allows 6.
        const long bound = std::max(1L, static_cast<long>(length * 0.3));
        for (int i = 0; i < 500; ++i) {
            const std::string password = generator.generate(randomOptions(length, CharacterTypes::Both, true, true));
            const auto characters = utf8::characters(password);
            ASSERT_EQ(characters.size(), static_cast<size_t>(length)) << password;
            const long inserted = std::count_if(characters.begin(), characters.end(),
                                                [&](std::string_view c) { return specials.count(c) != 0; });
            // Every password with special on holds at least one special, even at length 1, and
            // never more than the bound.
            ASSERT_GE(inserted, 1) << password;
            ASSERT_LE(inserted, bound) << password;
            for (std::string_view c : characters)
                ASSERT_TRUE(specials.count(c) || containsAnyOf(std::string(c), Lower + Upper + Digits)) << password;
        }
    }
}

TEST_F(RandomPasswords, SpecialCharactersAreUniformOverTheSet)
{
    auto counts = characterCounts(randomOptions(100, CharacterTypes::Numbers, false, true), 1000);
    // Dropping the digits leaves only the inserted specials, which must cover all 34 members of
    // the set evenly.
    std::erase_if(counts, [](const auto& entry) { return containsAnyOf(entry.first, Digits); });
    EXPECT_EQ(counts.size(), 34u);
    EXPECT_LT(chiSquare(counts, evenly(utf8::characters(kestrova::DefaultSpecialSet))), chiSquareLimit(33));
}

TEST_F(RandomPasswords, AnEmptySpecialSetInsertsNothing)
{
    // Special is on but the set is empty, so only digits may appear.
    const std::string password = generator.generate(randomOptions(20, CharacterTypes::Numbers, false, true, ""));
    EXPECT_EQ(password.find_first_not_of(Digits), std::string::npos) << password;
}

TEST(PassKeyIdentifier, IsFifteenDigitsCoveringZeroToNine)
{
    std::set<char> seen;
    // 100 identifiers give 1500 digits, enough for each of the ten to show up at least once.
    for (int i = 0; i < 100; ++i) {
        const std::string identifier = PasswordGenerator::makePassKeyIdentifier();
        ASSERT_EQ(identifier.size(), 15u);
        ASSERT_EQ(identifier.find_first_not_of(Digits), std::string::npos) << identifier;
        seen.insert(identifier.begin(), identifier.end());
    }
    EXPECT_EQ(seen.size(), 10u);
}

namespace {

class MnemonicPasswords : public testing::Test {
protected:
    TempDir dir;

    // The generator looks for a file named pwddict in the folder it is given.
    void writeList(const std::string& text) { kestrova::test::writeFile(dir.file("pwddict"), text); }

    std::string generate(const std::string& language, int length, CharacterTypes type, bool caseSensitive, bool special)
    {
        GeneratorOptions options;
        options.mnemonic = true;
        options.language = language;
        options.length = length;
        options.type = type;
        options.caseSensitive = caseSensitive;
        options.special = special;
        return PasswordGenerator(dir.path()).generate(options);
    }

    // Every password of `draws` made from a list holding just `word`.
    std::vector<std::string> passwordsFrom(const std::string& word, CharacterTypes type, bool caseSensitive, bool special,
                                           int draws = 2000)
    {
        writeList("<English>\n" + word + "\n</English>\n");
        std::vector<std::string> passwords;
        // The length asked for is the word's character count, so the list's one word is always the
        // candidate.
        const int length = static_cast<int>(utf8::characterCount(word));
        for (int i = 0; i < draws; ++i)
            passwords.push_back(generate("English", length, type, caseSensitive, special));
        return passwords;
    }
};

}  // namespace

TEST_F(MnemonicPasswords, TakeAWordOfTheRequestedLengthFromTheNamedSectionOnly)
{
    // The list mixes words outside any section, CRLF line ends and a blank line in the first
    // English block, an Italiano block and a second English block; only kiwi, lime and pear are
    // four-letter words of the first English block.
    writeList("five\nlemon\n<English>\r\nmelon\r\nkiwi\r\n\r\nlime\r\ngrape\r\npear\r\n</English>\r\ncherry\n"
              "<Italiano>\nmela\nfragola\n</Italiano>\n<English>\nmango\n</English>\n");
    std::map<std::string, long> counts;
    for (int i = 0; i < 4000; ++i)
        ++counts[generate("English", 4, CharacterTypes::Letters, false, false)];
    EXPECT_EQ(counts.size(), 3u);
    // 4000 draws should split about 1333 each over the three words; the exact keys also show that
    // the carriage returns are stripped.
    EXPECT_LT(chiSquare(counts, {{"kiwi", 1.0 / 3}, {"lime", 1.0 / 3}, {"pear", 1.0 / 3}}), chiSquareLimit(2));

    const std::string five = generate("English", 5, CharacterTypes::Letters, false, false);
    EXPECT_TRUE(five == "melon" || five == "grape") << five;  // not "lemon" before the section, not "mango" after it
    // fragola is the only seven-letter word of the Italiano block.
    EXPECT_EQ(generate("Italiano", 7, CharacterTypes::Letters, false, false), "fragola");
}

TEST_F(MnemonicPasswords, GiveNothingWithoutASuitableWord)
{
    writeList("<English>\nmelon\n</English>\n");
    EXPECT_EQ(generate("English", 6, CharacterTypes::Letters, false, false), "");  // no word of that length
    EXPECT_EQ(generate("Espanol", 5, CharacterTypes::Letters, false, false), "");  // no such section
    EXPECT_EQ(generate("english", 5, CharacterTypes::Letters, false, false), "");  // section names are exact
    EXPECT_EQ(generate("English", 0, CharacterTypes::Letters, false, false), "");

    GeneratorOptions options;
    options.mnemonic = true;
    options.length = 5;
    // The other options keep their defaults; with no list to read, mnemonic mode returns an empty
    // password rather than a random one.
    EXPECT_EQ(PasswordGenerator("").generate(options), "");                    // no folder, no list
    EXPECT_EQ(PasswordGenerator(dir.file("elsewhere")).generate(options), "");  // no file there
}

TEST_F(MnemonicPasswords, CountLengthInCharactersAndCapitaliseAccentedLetters)
{
    // The accented word is five characters but six bytes, so length 5 picks it and never the
    // four-character ciao.
    writeList("<Italiano>\ncitt\xC3\xA0\nciao\n</Italiano>\n");  // città
    std::set<std::string> seen;
    for (int i = 0; i < 500; ++i)
        seen.insert(generate("Italiano", 5, CharacterTypes::Letters, true, false));
    EXPECT_TRUE(seen.count("citt\xC3\xA0"));
    EXPECT_TRUE(seen.count("CITT\xC3\x80"));  // CITTÀ
    for (const std::string& word : seen)
        EXPECT_EQ(utf8::characterCount(word), 5u) << word;
}

TEST_F(MnemonicPasswords, PlainWordWithoutOptions)
{
    // With no case, digits or specials the word comes back unchanged.
    for (const std::string& password : passwordsFrom("password", CharacterTypes::Letters, false, false, 20))
        EXPECT_EQ(password, "password");
}

TEST_F(MnemonicPasswords, CapitalisationIsPerCharacter)
{
    std::set<std::string> seen;
    for (const std::string& password : passwordsFrom("abc", CharacterTypes::Letters, true, false, 1000))
        seen.insert(password);
    // Three letters, each small or capital on its own, give 2^3 = 8 passwords, and all must appear
    // within 1000 draws.
    EXPECT_EQ(seen.size(), 8u);  // every mix of small letters and capitals
}

TEST_F(MnemonicPasswords, DigitLookAlikesNeverTouchNeighbours)
{
    bool substituted = false;
    for (const std::string& password : passwordsFrom("aaaaaaaaaa", CharacterTypes::Both, false, false)) {
        // Case is off, so only a small a or the digit 4 can appear, and two 4s side by side never
        // do.
        ASSERT_EQ(password.find_first_not_of("a4"), std::string::npos) << password;
        ASSERT_EQ(password.find("44"), std::string::npos) << password;
        substituted = substituted || password.find('4') != std::string::npos;
    }
    EXPECT_TRUE(substituted);
}

TEST_F(MnemonicPasswords, DigitLookAlikesFollowTheirTable)
{
    // Each character is either kept (in either case) or replaced by its look-alike.
    const std::map<char, char> lookAlike{{'a', '4'}, {'b', '8'}, {'e', '3'}, {'i', '1'}, {'o', '0'}, {'s', '5'}};
    const std::string word = "abeiosxt";
    std::set<char> produced;
    for (const std::string& password : passwordsFrom(word, CharacterTypes::Both, true, false)) {
        ASSERT_EQ(password.size(), word.size());
        for (size_t i = 0; i < word.size(); ++i) {
            const char original = word[i], got = password[i];
            produced.insert(got);
            // Subtracting 32 turns an ASCII small letter into its capital, e.g. 'a' (97) into 'A'
            // (65).
            const bool kept = got == original || got == original - 32;
            // x has no entry, so it may only change case; t may also become 7.
            const bool replaced = (lookAlike.count(original) && lookAlike.at(original) == got) || (original == 't' && got == '7');
            ASSERT_TRUE(kept || replaced) << password;
        }
    }
    for (char digit : std::string("483105"))
        EXPECT_TRUE(produced.count(digit)) << digit;
    EXPECT_TRUE(produced.count('7'));  // only from a capital T
}

TEST_F(MnemonicPasswords, SmallTNeverBecomesSeven)
{
    // Without case sensitivity t stays small, and a small t is never replaced by 7.
    for (const std::string& password : passwordsFrom("tttttt", CharacterTypes::Both, false, false))
        ASSERT_EQ(password, "tttttt");
}

TEST_F(MnemonicPasswords, SymbolLookAlikesAreWholeCharacters)
{
    // With Letters and special on, each letter may change case or turn into one of its symbols; x
    // has none.
    const std::map<std::string, std::set<std::string>> allowed{
        {"a", {"a", "A", "@"}},
        {"e", {"e", "E", "&"}},
        {"i", {"i", "I", "!", "|"}},
        {"l", {"l", "L", "\xC2\xA3"}},  // £
        {"s", {"s", "S", "$"}},
        {"x", {"x", "X"}},
    };
    const std::string word = "aeilsx";
    std::set<std::string> produced;
    for (const std::string& password : passwordsFrom(word, CharacterTypes::Letters, true, true)) {
        // Compared as whole characters because one look-alike takes two bytes.
        const auto characters = utf8::characters(password);
        ASSERT_EQ(characters.size(), word.size()) << password;
        for (size_t i = 0; i < word.size(); ++i) {
            const std::string got(characters[i]);
            ASSERT_TRUE(allowed.at(word.substr(i, 1)).count(got)) << password;
            produced.insert(got);
        }
    }
    for (const char* symbol : {"@", "&", "!", "|", "\xC2\xA3", "$"})
        EXPECT_TRUE(produced.count(symbol)) << symbol;
}

TEST(WordListFile, HoldsTheThreeSectionsOfLowerCaseWords)
{
    const std::string text = kestrova::test::readFile(std::string(KESTROVA_BIN_DIR) + "/pwddict");
    ASSERT_FALSE(text.empty());
    for (const std::string& language : PasswordGenerator::Languages) {
        // Takes the first opening and closing tag of each language, each followed by a newline.
        const size_t open = text.find("<" + language + ">\n");
        const size_t close = text.find("</" + language + ">\n");
        ASSERT_NE(open, std::string::npos) << language;
        ASSERT_NE(close, std::string::npos) << language;
        ASSERT_LT(open, close);
        // The section starts past the opening tag and its newline, 3 characters beyond the name's
        // length, e.g. 10 for English, and stops just before the closing tag.
        const std::string section = text.substr(open + language.size() + 3, close - open - language.size() - 3);
        size_t words = 0;
        // Each word is a line of its own ended by a newline, the last one just before the closing
        // tag.
        for (size_t start = 0; start < section.size();) {
            const size_t end = section.find('\n', start);
            const std::string word = section.substr(start, end - start);
            ASSERT_FALSE(word.empty());
            ASSERT_LE(utf8::characterCount(word), 127u);
            ASSERT_EQ(utf8::toLower(word), word) << language << ": " << word;
            // Digits, spaces, apostrophes, tag characters and carriage returns are kept out of
            // words.
            ASSERT_EQ(word.find_first_of(Digits + " '<>/\r"), std::string::npos) << language << ": " << word;
            ++words;
            start = end + 1;
        }
        EXPECT_GT(words, 10000u) << language;
    }
}
