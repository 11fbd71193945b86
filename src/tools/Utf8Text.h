#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Character-level helpers for texts stored as UTF-8. A byte that does not start a well-formed
// UTF-8 sequence (a text written on a Windows-1252 system) counts as one character of its own, so
// no helper ever splits a multi-byte character and none fails on foreign bytes.
namespace kestrova::utf8 {

// Size in bytes of the character that starts at `at` (at < text.size()).
std::size_t characterSize(std::string_view text, std::size_t at);

// The characters of a text, in order, each as a view into `text`.
std::vector<std::string_view> characters(std::string_view text);

std::size_t characterCount(std::string_view text);

// The first `count` characters of `text` (all of it when it is shorter).
std::string_view firstCharacters(std::string_view text, std::size_t count);

// The code point of one character; a lone foreign byte reads as its Windows-1252/Latin-1 value.
char32_t codePoint(std::string_view character);

// Lower case for A..Z and the Latin-1 capitals (U+00C0..U+00DE but the multiplication sign);
// every other character is kept byte for byte.
std::string toLower(std::string_view text);

// The capital of one character: a..z and the Latin-1 small letters U+00E0..U+00FE (but the
// division sign) move down by 32 code points; every other character is returned unchanged.
std::string toCapital(std::string_view character);

}  // namespace kestrova::utf8
