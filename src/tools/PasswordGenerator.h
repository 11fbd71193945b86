#pragma once

#include <string>
#include <vector>

namespace kestrova {

// Which characters a random password is made of (the values are the ones stored and passed around).
enum class CharacterTypes { Both = 1, Letters = 2, Numbers = 3 };

// The special characters offered by default, in order (34 characters, UTF-8: "£", "°" and "§" take
// two bytes each).
inline constexpr const char* DefaultSpecialSet = "\\! \"\xC2\xA3$%&/()=?^*-+\xC2\xB0><#@~{},.:;[]|'\xC2\xA7";

struct GeneratorOptions {
    int length = 8;  // characters wanted; 0 or less gives an empty password
    CharacterTypes type = CharacterTypes::Both;
    bool caseSensitive = true;  // allow capitals
    bool special = false;       // special characters (random mode) or symbols (mnemonic mode)
    bool mnemonic = false;      // a disguised word of the word list instead of random characters
    std::string language = "English";  // word-list section for mnemonic mode
    std::string specialSet = DefaultSpecialSet;  // characters to insert in random mode (UTF-8)
};

// Makes random and mnemonic passwords. Every draw comes from the operating system's secure random
// source, uniformly (no modulo bias), so two generators never share a sequence.
class PasswordGenerator {
public:
    // The sections of the word list, in the order the generator offers them.
    static const std::vector<std::string> Languages;

    // Mnemonic passwords come from the word list in `folder`; with an empty folder there is none.
    explicit PasswordGenerator(const std::string& folder);

    const std::string& wordListPath() const { return wordListPath_; }

    // A random password, or a mnemonic one; "" when a mnemonic word cannot be found (no list, no
    // such section, no word of that length).
    std::string generate(const GeneratorOptions& options) const;

    // A PassKey identifier: 15 random digits.
    static std::string makePassKeyIdentifier();

private:
    std::string randomPassword(const GeneratorOptions& options) const;
    std::string mnemonicPassword(const GeneratorOptions& options) const;
    std::vector<std::string> wordsOfLength(const std::string& language, int length) const;

    std::string wordListPath_;
};

}  // namespace kestrova
