/*
 * Keeps a profile file as a vector of text lines and answers each lookup or edit by scanning those
 * lines again. The constructor removes a leading byte-order mark and picks the line end from the
 * first line, and text() joins the lines using both. findSection gives a header index and the
 * index of the next header, findKey searches only between them, and value and setValue are built
 * on that pair. setValue touches at most one line, plus a header when the section is new.
 */
#include "settings/ProfileText.h"

#include "repository/TextLines.h"

#include <algorithm>

namespace kestrova {

namespace {

// Only an exact match at the very start counts; its presence is stored in byteOrderMark_ so that
// text() writes it back.
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Without the blanks around it. A carriage return counts as a blank: a line that ended in "\r\r\n"
// keeps one of them after the split, and it must not become part of a name or value (the file is
// written back with one line end per line, which would drop it and change the value).
std::string_view trimmed(std::string_view text)
{
    // Example: "  a=b \r" keeps "a=b" (first is 2, last is 4, and the length is 4 - 2 + 1 = 3). A
    // text made only of blanks gives an empty view.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    // Only ASCII letters fold, so any other byte, including each byte of a multibyte UTF-8
    // character, must match exactly. The size test comes first because std::equal reads as many
    // bytes of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

bool isEnclosedInQuotes(std::string_view value)
{
    // "'x'" and "\"x\"" are enclosed, but "\"x'" is not, and neither is a lone quote character,
    // which is kept as a value of its own.
    return value.size() >= 2 && isQuote(value.front()) && value.front() == value.back();
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> sectionName(std::string_view line)
{
    // "[ Main ]" gives "Main". Text after the first ']' is ignored, and without any ']' the rest
    // of the line counts as the name, so "[Main" also gives "Main".
    line = trimmed(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    const size_t close = line.find(']');
    return trimmed(line.substr(0, close));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> keyLine(std::string_view line)
{
    const std::string_view content = trimmed(line);
    // Blank lines, lines starting with ';' and lines without '=' never match. The split is at the
    // first '=', so "a=b=c" reads as key "a" and value "b=c".
    if (content.empty() || content.front() == ';')
        return std::nullopt;
    const size_t equals = content.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return KeyLine{trimmed(content.substr(0, equals)), trimmed(content.substr(equals + 1))};
}

bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool isStorableKey(std::string_view key)
{
    // These are the conditions for keyLine to read the key back unchanged: no '=', no blanks at
    // the edges, and no first character that would make the line a header or a comment.
    return !key.empty() && !hasLineBreak(key) && key.find('=') == std::string_view::npos &&
           trimmed(key) == key && key.front() != '[' && key.front() != ';';
}

std::string encodedValue(std::string_view value)
{
    // " a" is written as "\" a\"" and "'x'" as "\"'x'\"", and value() strips exactly one pair of
    // quotes, so both read back as given.
    const bool losesBlanks = !value.empty() && trimmed(value).size() != value.size();
    if (losesBlanks || isEnclosedInQuotes(value))
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

}  // namespace

ProfileText::ProfileText(std::string_view text)
{
    if (text.substr(0, Utf8ByteOrderMark.size()) == Utf8ByteOrderMark) {
        byteOrderMark_ = true;
        text.remove_prefix(Utf8ByteOrderMark.size());
    }
    // Only the first line break decides: a bare LF there selects "\n". A text without any break
    // keeps the default CR LF.
    const size_t firstBreak = text.find('\n');
    if (firstBreak != std::string_view::npos && (firstBreak == 0 || text[firstBreak - 1] != '\r'))
        lineEnd_ = "\n";
    // The lines are copied into lines_, so the object does not depend on the text passed in
    // outliving it.
    for (const std::string_view line : splitLines(text))
        lines_.emplace_back(line);
}

std::optional<ProfileText::SectionRange> ProfileText::findSection(std::string_view section) const
{
    // The first header that matches wins; a later section with the same name is never read or
    // changed.
    for (size_t index = 0; index < lines_.size(); ++index) {
        const auto name = sectionName(lines_[index]);
        if (!name || !equalIgnoringCase(*name, section))
            continue;
        size_t end = index + 1;
        // A section runs up to the next header or the end of the text. Lines before the first
        // header belong to no section.
        while (end < lines_.size() && !sectionName(lines_[end]))
            ++end;
        return SectionRange{index, end};
    }
    return std::nullopt;
}

std::optional<size_t> ProfileText::findKey(const SectionRange& range, std::string_view key) const
{
    for (size_t index = range.header + 1; index < range.end; ++index) {
        const auto line = keyLine(lines_[index]);
        if (line && equalIgnoringCase(line->key, key))
            return index;
    }
    return std::nullopt;
}

std::optional<std::string> ProfileText::value(std::string_view section, std::string_view key) const
{
    const auto range = findSection(section);
    if (!range)
        return std::nullopt;
    const auto index = findKey(*range, key);
    if (!index)
        return std::nullopt;
    // The dereference cannot fail: findKey returned this index only after keyLine parsed the line.
    std::string_view found = keyLine(lines_[*index])->value;
    // Only one pair is removed: "\"\"x\"\"" reads as "\"x\"".
    if (isEnclosedInQuotes(found))
        found = found.substr(1, found.size() - 2);
    return std::string(found);
}

bool ProfileText::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    // The checks come before any change, so a refusal leaves lines_ as it was. A ']' in the
    // section name is refused because sectionName would cut the name there when reading it back.
    if (!isStorableKey(key) || hasLineBreak(value) || hasLineBreak(section) || section.find(']') != std::string_view::npos)
        return false;
    const std::string line = std::string(key) + "=" + encodedValue(value);
    const auto range = findSection(section);
    if (!range) {
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(line);
        return true;
    }
    if (const auto index = findKey(*range, key)) {
        // The whole line is replaced, so the key is now spelled the way the caller gave it, and
        // any spacing the old line had is lost.
        lines_[*index] = line;
        return true;
    }
    // A new key goes after the section's last non-blank line, before the blank lines that
    // separate it from the next section.
    size_t insertAt = range->end;
    // Example: with the header at 3, "a=1" at 4, blanks at 5 and 6 and the next header at 7,
    // insertAt steps down from 7 to 5. In a section holding only blank lines, the new key goes
    // right after the header.
    while (insertAt > range->header + 1 && trimmed(lines_[insertAt - 1]).empty())
        --insertAt;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), line);
    return true;
}

std::string ProfileText::text() const
{
    std::string text = byteOrderMark_ ? std::string(Utf8ByteOrderMark) : std::string();
    // Each line gets a line end, the last one included.
    for (const auto& line : lines_)
        text += line + lineEnd_;
    return text;
}

}  // namespace kestrova
