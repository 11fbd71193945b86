/*
 * Scores a password from 0 to 100 out of three parts. The length score comes from the size of the
 * search space, the static-rules score from which character classes are mixed, and the
 * dictionaries score from the word-list test combined with a comparison against the repository's
 * stored fields. rate computes all three and weighs them 25/25/50. wordScore splits the password
 * at spaces and looks each word up in the shared WordIndex; repositoryScore scans the applications
 * in table order.
 */
#include "tools/PasswordStrength.h"

#include "tools/Utf8Text.h"
#include "tools/WordIndex.h"
#include "tools/WordList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kestrova {

namespace {

// The characters counted as specials (UTF-8).
const std::u32string Specials = U"\\|!\"\u00A3$%&/()=?^'\u00EC\u00E9*\u00A7\u00E8+\u00F9\u00F2\u00E0\u00E7\u00B0,.-;:_[]@#{}<>~";

// The search space is measured in three years of guessing at a million guesses a second.
constexpr double SearchSpaceUnit = 94608000000000.0;

bool isCapital(char32_t c)
{
    return c >= U'A' && c <= U'Z';
}

bool isSmall(char32_t c)
{
    return c >= U'a' && c <= U'z';
}

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

bool isSpecial(char32_t c)
{
    return Specials.find(c) != std::u32string::npos;
}

// True when one text contains the other and their lengths (in characters) differ by at most 4.
// An empty field is like nothing.
bool isAlike(std::string_view password, std::size_t passwordLength, std::string_view field)
{
    if (field.empty())
        return false;
    // Containment is tested on bytes, while lengths are compared in characters. For example,
    // "john1" (5) against user name "john" (4) is contained with a difference of 1, so the two are
    // alike.
    const bool contained = password.find(field) != std::string_view::npos || field.find(password) != std::string_view::npos;
    if (!contained)
        return false;
    const auto fieldLength = static_cast<long>(utf8::characterCount(field));
    // labs is needed because the field may be the longer text, which makes the difference
    // negative.
    return std::labs(static_cast<long>(passwordLength) - fieldLength) <= 4;
}

double lengthScore(double searchSpace)
{
    if (searchSpace < 1)
        return 0;
    if (searchSpace < 100)
        return 0.2;
    if (searchSpace < 1000)
        return 0.4;
    if (searchSpace < 10000)
        return 0.6;
    if (searchSpace < 100000)
        return 0.8;
    if (searchSpace < 1000000)
        return 0.9;
    return 1;
}

}  // namespace

PasswordStrength::PasswordStrength(const std::string& folder) : wordListPath_(WordList::pathIn(folder))
{
}

PasswordStrength::WordMatch PasswordStrength::testWord(const WordIndex& list, std::string_view word)
{
    const std::size_t wordLength = utf8::characterCount(word);
    // Short words count as Weak without a lookup, and so does an empty word from consecutive
    // spaces.
    if (wordLength < 4)
        return WordMatch::Weak;
    const std::string lowered = utf8::toLower(word);
    // The match is exact after lower-casing, so "Dragon" matches a listed "dragon".
    if (list.contains(lowered))
        return WordMatch::Weak;

    // A listed word inside the password, or the password inside a listed word, where the
    // password has at most 4 characters more.
    const auto similar = [wordLength](std::string_view line) {
        if (line.size() < 4)
            return false;
        const std::size_t lineLength = utf8::characterCount(line);
        // The difference is signed, so a listed word longer than the password always passes this
        // check.
        return lineLength >= 4 && static_cast<long>(wordLength) - static_cast<long>(lineLength) <= 4;
    };
    if (list.anyLineInside(lowered, similar) || list.anyLineContaining(lowered, similar))
        return WordMatch::Similar;
    return WordMatch::NotFound;
}

double PasswordStrength::wordScore(std::string_view password) const
{
    const WordIndex& list = WordIndex::of(wordListPath_);
    // This starting value is overwritten on the loop's first pass.
    WordMatch last = WordMatch::Weak;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = password.find(' ', start);
        const std::string_view word = password.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start);
        last = testWord(list, word);
        // The first NotFound word stops the loop and decides. Otherwise the last word's result
        // stands: in "sun flower", "sun" is Weak and the test of "flower" decides.
        if (last == WordMatch::NotFound || space == std::string_view::npos)
            break;
        start = space + 1;
    }
    switch (last) {
    case WordMatch::NotFound:
        return 1;
    case WordMatch::Similar:
        return 0.5;
    case WordMatch::Weak:
        break;
    }
    return 0;
}

double PasswordStrength::repositoryScore(std::string_view password, const PasswordMap& repository)
{
    const std::size_t passwordLength = utf8::characterCount(password);
    if (passwordLength < 4)
        return 0;
    const std::string lowered = utf8::toLower(password);
    // The first application with any alike field decides. Within it the order user name, name,
    // URL, note picks the lowest score that applies.
    for (const std::string& name : repository.names()) {
        const ApplicationValues values = repository.getApplication(name);
        if (isAlike(lowered, passwordLength, utf8::toLower(values.username)))
            return 0;
        if (isAlike(lowered, passwordLength, utf8::toLower(name)))
            return 0.3;
        if (isAlike(lowered, passwordLength, utf8::toLower(values.url)))
            return 0.5;
        if (isAlike(lowered, passwordLength, utf8::toLower(values.note)))
            return 0.8;
    }
    return 1;
}

StrengthRating PasswordStrength::rate(const std::string& password, const PasswordMap& repository) const
{
    const std::size_t length = utf8::characterCount(password);
    if (length < 3)
        return {};

    StrengthRating rating;
    // A password unknown to the list and unlike every stored field gets 0.7 + 0.3 = 1.
    rating.dictionaries = 0.7 * wordScore(password) + 0.3 * repositoryScore(password, repository);

    bool capital = false, small = false, digit = false, special = false;
    for (std::string_view character : utf8::characters(password)) {
        // Classes are tested on code points. A letter outside A-Z and a-z that is not in Specials
        // counts in no class.
        const char32_t c = utf8::codePoint(character);
        capital = capital || isCapital(c);
        small = small || isSmall(c);
        digit = digit || isDigit(c);
        special = special || isSpecial(c);
    }
    const bool letters = capital || small;
    const bool mixed = capital && small;
    const bool digitsAndLetters = digit && letters;
    const bool specialsAndLetters = special && letters;
    // Each bool counts as 0 or 1, so "Abc1" (mixed case and digits, no specials) scores 0.4 + 0.2
    // = 0.6.
    rating.staticRules = 0.4 * specialsAndLetters + 0.4 * mixed + 0.2 * digitsAndLetters;

    // For "Abc1" the alphabet is 52 + 10 = 62. 62^4 is about 1.48e7, which divided by the unit is
    // far below 1, so the length score is 0.
    double alphabet = mixed ? 52 : 26;
    if (specialsAndLetters)
        alphabet += 33;
    if (digitsAndLetters)
        alphabet += 10;
    const double searchSpace = std::pow(alphabet, static_cast<double>(length)) / SearchSpaceUnit;
    rating.length = lengthScore(searchSpace);
    // A search space this large makes up for a poor mix of classes.
    if (searchSpace >= 1e8 && rating.staticRules < 1)
        rating.staticRules = 0.9;

    const double total = 0.25 * rating.length + 0.25 * rating.staticRules + 0.5 * rating.dictionaries;
    // The cast truncates, so a total of 0.999 shows as 99.
    rating.total = static_cast<int>(std::min(total, 1.0) * 100);
    return rating;
}

}  // namespace kestrova
