/*
 * Reads and writes values in the Options section of a profile file, going to the file again on
 * each call through ProfileText. Reads fall back to the caller's default when the file or key is
 * missing. Writes rebuild the whole text and replace the file atomically. Numbers are parsed the
 * way an unsigned 32-bit conversion would parse them, then reinterpreted as int, and the file is
 * found in a folder whatever the letter case of its name.
 */
#include "settings/CIni.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "repository/FileIO.h"
#include "settings/ProfileText.h"

namespace kestrova {

namespace {

// Unsigned base-10 conversion of a 32-bit system: leading blanks and one sign are skipped, the
// digits are read up to the first other character, a value too large for 32 bits becomes the
// largest one, and a minus sign negates the result modulo 2^32.
std::uint32_t parseUnsigned32(std::string_view text)
{
    constexpr std::uint64_t Largest = std::numeric_limits<std::uint32_t>::max();
    size_t position = 0;
    // Blanks are the space and the characters from tab through carriage return.
    while (position < text.size() && (text[position] == ' ' || (text[position] >= '\t' && text[position] <= '\r')))
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    std::uint64_t value = 0;
    bool overflow = false;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
        value = value * 10 + static_cast<std::uint64_t>(text[position] - '0');
        // Clamping keeps the 64-bit accumulator from overflowing on long runs of digits. Example:
        // "99999999999" ends as 4294967295, which GetInt turns into -1.
        if (value > Largest) {
            overflow = true;
            value = Largest;
        }
    }
    if (overflow)
        return static_cast<std::uint32_t>(Largest);
    const auto result = static_cast<std::uint32_t>(value);
    // Example: "-5" reads 5 and gives 4294967291, which as an int is -5.
    return negative ? static_cast<std::uint32_t>(0u - result) : result;
}

int profileNumber(const std::string& text)
{
    // Only the first 64 bytes are parsed; any digits beyond them are ignored.
    constexpr size_t ReadLimit = 64;
    return static_cast<int>(parseUnsigned32(std::string_view(text).substr(0, ReadLimit)));
}

bool isWord(const std::string& text, std::string_view word)
{
    // Only the text's characters are folded to lower case, so the word must already be lower case.
    return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

CIni::CIni(std::string path) : path_(std::move(path)) {}

std::optional<std::string> CIni::rawValue(const std::string& key) const
{
    const auto text = readWholeFile(path_);
    if (!text)
        return std::nullopt;
    return ProfileText(*text).value(Section, key);
}

std::string CIni::GetString(const std::string& key, const std::string& defaultValue) const
{
    return rawValue(key).value_or(defaultValue);
}

int CIni::GetInt(const std::string& key, int defaultValue) const
{
    const auto value = rawValue(key);
    if (!value || value->empty())
        return defaultValue;
    return profileNumber(*value);
}

bool CIni::GetBool(const std::string& key, bool defaultValue) const
{
    const auto value = rawValue(key);
    if (!value || value->empty())
        return defaultValue;
    // Example: "YES" and "2" give true, while "no", "0" and "abc" (which parses to 0) give false.
    return isWord(*value, "true") || isWord(*value, "yes") || profileNumber(*value) != 0;
}

bool CIni::WriteString(const std::string& key, const std::string& value)
{
    // A file that exists but cannot be read must not be replaced by one holding this value alone.
    std::error_code error;
    const bool exists = std::filesystem::exists(path_, error);
    // A missing file starts from empty text, so the first write creates it holding just the
    // section and this key.
    const auto text = exists ? readWholeFile(path_) : std::optional<std::string>(std::string());
    if (!text)
        return false;
    ProfileText profile(*text);
    // A refused value returns before anything is written, leaving the file as it was.
    if (!profile.setValue(Section, key, value))
        return false;
    return writeFileAtomically(path_, profile.text(), 0600);
}

bool CIni::WriteString(const std::string& key, const char* value)
{
    return WriteString(key, std::string(value ? value : ""));
}

bool CIni::WriteInt(const std::string& key, int value)
{
    return WriteString(key, std::to_string(value));
}

std::optional<std::string> findIniFile(const std::string& folder)
{
    std::error_code error;
    const std::string wanted = lowerCase(IniFileName);
    // The exact name first, so that of several spellings the canonical one is used.
    const std::string exact = folder + "/" + IniFileName;
    if (std::filesystem::is_regular_file(exact, error))
        return exact;
    // Error codes keep the scan from throwing: an unreadable folder or a failing step ends it. The
    // first matching regular file in directory order wins.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (lowerCase(entry->path().filename().string()) == wanted && entry->is_regular_file(error))
            return entry->path().string();
    }
    return std::nullopt;
}

std::string iniFilePath(const std::string& folder)
{
    // When no file exists, the exact name in this folder is where a new one is made.
    return findIniFile(folder).value_or(folder + "/" + IniFileName);
}

}  // namespace kestrova
