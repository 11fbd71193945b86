/*
 * UTF-8 helpers that walk text one character at a time. characterSize decides each step: a
 * well-formed multibyte sequence counts as one character and a malformed byte is taken alone, so
 * characters, characterCount and firstCharacters always advance and cover every byte. Case mapping
 * covers only ASCII letters and the Latin-1 accented letters of U+00C0..U+00FF, and it keeps each
 * character's byte length.
 */
#include "tools/Utf8Text.h"

namespace kestrova::utf8 {

namespace {

constexpr unsigned char LatinLead = 0xC3;  // lead byte of U+00C0..U+00FF
constexpr unsigned char Multiplication = 0x97;  // U+00D7 after the lead byte
constexpr unsigned char Division = 0xB7;  // U+00F7 after the lead byte

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Number of bytes a well-formed sequence starting with `lead` has, or 0 when `lead` cannot start one.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are excluded because they could only start overlong forms of ASCII; leads
    // above 0xF4 would exceed U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

}  // namespace

std::size_t characterSize(std::string_view text, std::size_t at)
{
    // at must be below text.size(); every caller loops under that condition.
    const std::size_t length = sequenceLength(static_cast<unsigned char>(text[at]));
    // A sequence cut short at the end is read one byte at a time, so a lone "\xC3" counts as one
    // character.
    if (length <= 1 || at + length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if (!isContinuation(static_cast<unsigned char>(text[at + i])))
            return 1;
    return length;
}

std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> result;
    // The byte count is an upper bound on the number of characters.
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t size = characterSize(text, at);
        result.push_back(text.substr(at, size));
        at += size;
    }
    return result;
}

std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += characterSize(text, at))
        ++count;
    return count;
}

std::string_view firstCharacters(std::string_view text, std::size_t count)
{
    std::size_t at = 0;
    // A count of 0 gives an empty view, and a count beyond the text's characters gives the whole
    // text.
    for (; at < text.size() && count > 0; --count)
        at += characterSize(text, at);
    return text.substr(0, at);
}

char32_t codePoint(std::string_view character)
{
    if (character.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(character[0]);
    // A single byte is returned as its own value, even when it is a malformed lead.
    if (character.size() == 1)
        return lead;
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For example, "é" (C3 A9) gives 0x03 << 6 | 0x29, which is 0xE9.
    char32_t value = lead & (0xFF >> (character.size() + 1));
    for (std::size_t i = 1; i < character.size(); ++i)
        value = (value << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
    return value;
}

std::string toLower(std::string_view text)
{
    std::string result(text);
    for (std::size_t at = 0; at < result.size();) {
        const std::size_t size = characterSize(result, at);
        const auto first = static_cast<unsigned char>(result[at]);
        if (size == 1 && first >= 'A' && first <= 'Z') {
            result[at] = static_cast<char>(first + 32);
        } else if (size == 2 && first == LatinLead) {
            const auto second = static_cast<unsigned char>(result[at + 1]);
            // Second bytes 0x80..0x9E are U+00C0..U+00DE; adding 32 maps each to its small letter,
            // skipping ×. For example, "É" (C3 89) becomes C3 A9.
            if (second >= 0x80 && second <= 0x9E && second != Multiplication)
                result[at + 1] = static_cast<char>(second + 32);
        }
        at += size;
    }
    return result;
}

std::string toCapital(std::string_view character)
{
    std::string result(character);
    // Only a single ASCII or two-byte character is mapped; any other text is returned unchanged.
    if (result.size() == 1 && result[0] >= 'a' && result[0] <= 'z') {
        result[0] = static_cast<char>(result[0] - 32);
    } else if (result.size() == 2 && static_cast<unsigned char>(result[0]) == LatinLead) {
        const auto second = static_cast<unsigned char>(result[1]);
        // This is the reverse of toLower's range, skipping ÷. ÿ (0xBF) lies outside it and stays
        // small.
        if (second >= 0xA0 && second <= 0xBE && second != Division)
            result[1] = static_cast<char>(second - 32);
    }
    return result;
}

}  // namespace kestrova::utf8
