/*
 * Checks the UTF-8 helpers: splitting text into characters, counting them, taking a prefix by
 * characters, reading a code point and changing letter case, including what happens to bytes that
 * do not form a valid sequence.
 */
#include "tools/Utf8Text.h"

#include <gtest/gtest.h>

namespace utf8 = kestrova::utf8;

TEST(Utf8Text, CharactersKeepMultiByteSequencesWhole)
{
    const std::string text = "a\xC2\xA3\xE2\x82\xAC\xF0\x9F\x94\x91z";  // a £ € 🔑 z
    const auto characters = utf8::characters(text);
    ASSERT_EQ(characters.size(), 5u);
    EXPECT_EQ(characters[1], "\xC2\xA3");
    EXPECT_EQ(characters[3], "\xF0\x9F\x94\x91");
    EXPECT_EQ(utf8::characterCount(text), 5u);
    EXPECT_EQ(utf8::firstCharacters(text, 3), "a\xC2\xA3\xE2\x82\xAC");
    // Asking for more characters than the text has (9 of 5) returns the whole text unchanged.
    EXPECT_EQ(utf8::firstCharacters(text, 9), text);
    EXPECT_EQ(utf8::codePoint(characters[2]), U'\u20AC');
}

TEST(Utf8Text, ForeignBytesAreCharactersOfTheirOwn)
{
    // Windows-1252 "£a" and a truncated sequence: one character per byte.
    EXPECT_EQ(utf8::characterCount("\xA3" "a"), 2u);
    EXPECT_EQ(utf8::characterCount("x\xE2\x82"), 3u);
    // A lone byte's code point is its byte value: 0xA3 gives U+00A3.
    EXPECT_EQ(utf8::codePoint("\xA3"), U'\u00A3');
    EXPECT_EQ(utf8::toLower("\xC0\xA3"), "\xC0\xA3");
}

TEST(Utf8Text, CaseChangesCoverLatinLetters)
{
    EXPECT_EQ(utf8::toLower("ABC xyz \xC3\x80\xC3\x89\xC3\x91 \xC3\x97"), "abc xyz \xC3\xA0\xC3\xA9\xC3\xB1 \xC3\x97");  // ÀÉÑ ×
    EXPECT_EQ(utf8::toCapital("q"), "Q");
    EXPECT_EQ(utf8::toCapital("\xC3\xB1"), "\xC3\x91");  // ñ -> Ñ
    EXPECT_EQ(utf8::toCapital("\xC3\xB7"), "\xC3\xB7");  // ÷ stays
    EXPECT_EQ(utf8::toCapital("\xC3\x9F"), "\xC3\x9F");  // ß stays
    EXPECT_EQ(utf8::toCapital("7"), "7");
}
