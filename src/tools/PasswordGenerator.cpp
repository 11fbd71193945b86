/*
 * Generates passwords in one of two modes, chosen by GeneratorOptions.mnemonic. Random mode fills
 * each position with a letter or a digit, forces in a missing class on passwords longer than
 * three, then overwrites some positions with characters from the special set. Mnemonic mode picks
 * a word of the requested character count from a language section of the word list, then disguises
 * it with random capitals, digit look-alikes and symbol look-alikes. Every choice goes through
 * draw. Passwords are built as vectors of UTF-8 characters, so a multibyte character fills one
 * position.
 */
#include "tools/PasswordGenerator.h"

#include "repository/SecureRandom.h"
#include "tools/Utf8Text.h"
#include "tools/WordList.h"

namespace kestrova {

namespace {

// One uniformly drawn value in [0, bound).
std::uint32_t draw(std::size_t bound)
{
    // draw(2) gives 0 or 1 and draw(10) gives a digit's value.
    return SecureRandom::below(static_cast<std::uint32_t>(bound));
}

bool drawCoin()
{
    return draw(2) == 1;
}

std::string capitalOf(char letter)
{
    // This only holds for 'a'..'z'; callers pass 'a' + draw(26).
    return std::string(1, static_cast<char>(letter - 'a' + 'A'));
}

std::string randomDigit()
{
    return std::string(1, static_cast<char>('0' + draw(10)));
}

// Substitution of a chosen character of a mnemonic word by a look-alike digit.
const char* digitLookAlike(std::string_view character)
{
    // A multibyte character has no look-alike and stays as it is.
    if (character.size() != 1)
        return nullptr;
    switch (character[0]) {
    case 'a': case 'A': return "4";
    case 'b': case 'B': return "8";
    case 'e': case 'E': return "3";
    case 'i': case 'I': return "1";
    case 'o': case 'O': return "0";
    case 's': case 'S': return "5";
    case 'T': return "7";  // capital only: a lower-case t stays
    default: return nullptr;
    }
}

// Substitution of a character of a mnemonic word by a look-alike symbol.
const char* symbolLookAlike(std::string_view character)
{
    if (character.size() != 1)
        return nullptr;
    switch (character[0]) {
    case 'a': case 'A': return "@";
    case 'e': case 'E': return "&";
    case 'I': return "|";
    case 'i': return "!";
    // The result is two UTF-8 bytes, but it still fills one character position.
    case 'l': case 'L': return "\xC2\xA3";  // £
    case 's': case 'S': return "$";
    default: return nullptr;
    }
}

std::string join(const std::vector<std::string>& characters)
{
    std::string text;
    for (const std::string& character : characters)
        text += character;
    return text;
}

}  // namespace

// These names are the word list's section tags, which wordsOfLength wraps as "<English>" and
// "</English>".
const std::vector<std::string> PasswordGenerator::Languages{"English", "Espanol", "Italiano"};

PasswordGenerator::PasswordGenerator(const std::string& folder) : wordListPath_(WordList::pathIn(folder))
{
}

std::string PasswordGenerator::generate(const GeneratorOptions& options) const
{
    return options.mnemonic ? mnemonicPassword(options) : randomPassword(options);
}

std::string PasswordGenerator::makePassKeyIdentifier()
{
    GeneratorOptions options;
    options.length = 15;
    options.type = CharacterTypes::Numbers;
    options.caseSensitive = false;
    options.specialSet = "!";
    // The type is Numbers and special stays false, so all 15 positions are digits from randomDigit
    // and specialSet is never inserted. The empty folder is enough because random mode reads no
    // word list.
    return PasswordGenerator("").generate(options);
}

std::string PasswordGenerator::randomPassword(const GeneratorOptions& options) const
{
    if (options.length <= 0)
        return {};
    const auto length = static_cast<std::size_t>(options.length);
    const CharacterTypes type = options.type;

    auto randomLetter = [&] {
        const char letter = static_cast<char>('a' + draw(26));
        return options.caseSensitive && drawCoin() ? capitalOf(letter) : std::string(1, letter);
    };

    std::vector<std::string> result;
    result.reserve(length);
    bool letterPlaced = false;
    bool digitPlaced = false;
    for (std::size_t position = 0; position < length; ++position) {
        // Letters two times out of three when both kinds are wanted.
        const bool letter = type == CharacterTypes::Letters || (type != CharacterTypes::Numbers && draw(3) > 0);
        if (letter) {
            result.push_back(randomLetter());
            letterPlaced = true;
        } else {
            result.push_back(randomDigit());
            digitPlaced = true;
        }
    }

    // Longer passwords hold at least one letter and one digit when their type allows both.
    if (!letterPlaced && length > 3 && type != CharacterTypes::Numbers) {
        const char letter = static_cast<char>('a' + draw(26));
        const std::size_t position = draw(length);
        result[position] = options.caseSensitive && drawCoin() ? capitalOf(letter) : std::string(1, letter);
    }
    if (!digitPlaced && length > 3 && type != CharacterTypes::Letters) {
        std::string digit = randomDigit();
        const std::size_t position = draw(length);
        result[position] = std::move(digit);
    }

    if (options.special) {
        const auto specials = utf8::characters(options.specialSet);
        if (!specials.empty()) {
            // Up to 30% of the positions; short passwords get one. Positions may repeat.
            const auto bound = static_cast<std::size_t>(static_cast<double>(length) * 0.3);
            const std::size_t count = bound > 0 ? draw(bound) + 1 : 1;
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t position = draw(length);
                result[position] = std::string(specials[draw(specials.size())]);
            }
        }
    }
    return join(result);
}

std::vector<std::string> PasswordGenerator::wordsOfLength(const std::string& language, int length) const
{
    // Lines before the opening tag are skipped until a line equals it exactly.
    const std::string open = "<" + language + ">";
    const std::string close = "</" + language + ">";
    std::vector<std::string> words;
    bool inSection = false;
    WordList::forEachLine(wordListPath_, [&](std::string_view line) {
        if (!inSection) {
            inSection = line == open;
            // The callback returns false only at the closing tag, which ends the section.
            return true;
        }
        if (line == close)
            return false;
        // Length is counted in characters, so "città" counts 5 although it has 6 bytes.
        if (!line.empty() && utf8::characterCount(line) == static_cast<std::size_t>(length))
            words.emplace_back(line);
        return true;
    });
    return words;
}

std::string PasswordGenerator::mnemonicPassword(const GeneratorOptions& options) const
{
    // With a length of 0 or less no non-empty word matches, so the result is empty.
    const std::vector<std::string> words = wordsOfLength(options.language, options.length);
    if (words.empty())
        return {};
    const std::string& word = words[draw(words.size())];

    std::vector<std::string> characters;
    // The views point into word and are copied into strings, so a replacement may change a
    // character's byte count.
    for (std::string_view character : utf8::characters(word))
        characters.emplace_back(character);

    // Each character is capitalised on an even coin. toCapital leaves non-letters unchanged.
    if (options.caseSensitive)
        for (std::string& character : characters)
            if (drawCoin())
                character = utf8::toCapital(character);

    // Digit look-alikes are used only for type Both; Letters and Numbers leave the word's
    // characters alone.
    if (options.type == CharacterTypes::Both) {
        // About one character in three is chosen for a digit look-alike, never two side by side.
        bool previousChosen = false;
        for (std::string& character : characters) {
            if (previousChosen) {
                previousChosen = false;
                continue;
            }
            // After a chosen position the next one is skipped, even when the chosen character had
            // no look-alike. For example, a chosen "s" becomes "5" and the character after it
            // stays.
            previousChosen = draw(3) == 1;
            if (previousChosen)
                if (const char* digit = digitLookAlike(character))
                    character = digit;
        }
    }

    // This step runs after the digit step, and digits have no symbol look-alike, so a character
    // already turned into a digit stays a digit.
    if (options.special)
        for (std::string& character : characters)
            if (draw(3) == 1)
                if (const char* symbol = symbolLookAlike(character))
                    character = symbol;

    return join(characters);
}

}  // namespace kestrova
