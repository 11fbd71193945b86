/*
 * Keeps the per-user settings file as a list of text lines, so that changing one value rewrites
 * only that value's line. open and create build the list, from the file's text or from the header.
 * The read methods find the first value line whose name matches without regard to ASCII case, then
 * parse its raw text as a number or a quoted string. The set methods format the value and either
 * replace that line or append a new one. text joins the lines, and save writes the result in one
 * atomic replacement with mode 0600.
 */
#include "settings/UserSettingsFile.h"

#include "repository/TextLines.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "repository/FileIO.h"

namespace kestrova {

namespace {

// This is the first line of a file made by create. It starts with '#', so isValueLine skips it and
// it survives every rewrite.
constexpr std::string_view Header =
    "# Kestrova settings: one value per line, Name=number or Name=\"text\".";

// Lengths must match first; then each byte is compared with only A to Z folded to lower case, so
// any other byte, UTF-8 included, must match exactly.
bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Strips spaces and tabs from both ends; for example "  Name " gives "Name". A text of blanks only
// gives an empty view.
std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Only lines that are non-empty after trimming, do not start with '#' and contain '=' are matched
// by name. A comment such as "# NumBackups=1" is therefore never read or replaced.
bool isValueLine(std::string_view line)
{
    line = trimmed(line);
    return !line.empty() && line.front() != '#' && line.find('=') != std::string_view::npos;
}

// Blanks around the name and around the value are allowed, for files edited by hand.
std::string_view nameOf(std::string_view line)
{
    // Takes everything before the first '=', so a value containing '=' keeps it. Called only for
    // value lines, where the '=' is always found.
    return trimmed(line.substr(0, line.find('=')));
}

std::string_view valueOf(std::string_view line)
{
    return trimmed(line.substr(line.find('=') + 1));
}

// Backslash, quote, newline and carriage return become two-character escapes, so any value fits on
// one line and unquoted restores it exactly.
std::string quoted(std::string_view value)
{
    std::string text = "\"";
    for (char c : value) {
        switch (c) {
        case '\\': text += "\\\\"; break;
        case '"': text += "\\\""; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        default: text += c;
        }
    }
    return text + "\"";
}

std::optional<std::string> unquoted(std::string_view text)
{
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return std::nullopt;
    text = text.substr(1, text.size() - 2);
    std::string value;
    for (size_t index = 0; index < text.size(); ++index) {
        char c = text[index];
        if (c == '"')
            return std::nullopt;
        if (c == '\\') {
            if (++index == text.size())
                return std::nullopt;
            switch (text[index]) {
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case '\\': c = '\\'; break;
            case '"': c = '"'; break;
            default: return std::nullopt;
            }
        }
        value += c;
    }
    return value;
}

// Accepts decimal text from the smallest 32-bit signed value up to the largest unsigned one, so
// "-1" and "4294967295" both give 0xFFFFFFFF. Trailing characters, a leading '+' and empty text
// all count as missing.
std::optional<std::uint32_t> number(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || text.front() == '+')
        return std::nullopt;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

UserSettingsFile::UserSettingsFile(std::string path, std::string_view text) : path_(std::move(path))
{
    // splitLines decides where lines end; each line is stored as its own string.
    for (const std::string_view line : splitLines(text))
        lines_.emplace_back(line);
}

std::optional<UserSettingsFile> UserSettingsFile::open(const std::string& path)
{
    const auto text = readWholeFile(path);
    if (!text)
        return std::nullopt;
    return UserSettingsFile(path, *text);
}

UserSettingsFile UserSettingsFile::create(const std::string& path)
{
    return UserSettingsFile(path, Header);
}

// Returns the first match. Any later line with the same name is never read.
std::optional<std::string> UserSettingsFile::rawValue(std::string_view name) const
{
    for (const auto& line : lines_) {
        if (isValueLine(line) && equalIgnoringCase(nameOf(line), name))
            return std::string(valueOf(line));
    }
    return std::nullopt;
}

void UserSettingsFile::setRawValue(std::string_view name, std::string rawValue)
{
    // The name is written as the caller spells it, so a matched "numbackups=3" becomes
    // "NumBackups=5". Only the first match is replaced.
    std::string line = std::string(name) + "=" + rawValue;
    for (auto& existing : lines_) {
        if (isValueLine(existing) && equalIgnoringCase(nameOf(existing), name)) {
            existing = std::move(line);
            return;
        }
    }
    lines_.push_back(std::move(line));
}

std::optional<std::uint32_t> UserSettingsFile::readNumber(std::string_view name) const
{
    const auto raw = rawValue(name);
    return raw ? number(*raw) : std::nullopt;
}

std::optional<std::string> UserSettingsFile::readString(std::string_view name) const
{
    const auto raw = rawValue(name);
    return raw ? unquoted(*raw) : std::nullopt;
}

void UserSettingsFile::setNumber(std::string_view name, std::int32_t value)
{
    // Written signed: -1 is stored as "-1", and readNumber reads it back as 4294967295.
    setRawValue(name, std::to_string(value));
}

void UserSettingsFile::setString(std::string_view name, std::string_view value)
{
    setRawValue(name, quoted(value));
}

std::string UserSettingsFile::text() const
{
    std::string text;
    // Every line, the last one included, ends in '\n'.
    for (const auto& line : lines_)
        text += line + "\n";
    return text;
}

bool UserSettingsFile::save() const
{
    // The object keeps its lines whether the write succeeds or not, so a failed save can be
    // retried.
    return writeFileAtomically(path_, text(), 0600);
}

}  // namespace kestrova
