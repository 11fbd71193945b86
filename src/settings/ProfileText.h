#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The text of a Windows profile file ("[Section]" lines followed by "key=value" lines), read and
// edited the way the Windows profile functions do it:
// - section and key names compare without regard to ASCII case; the first match counts;
// - blanks around names and values are ignored, and a value enclosed in a pair of matching
//   single or double quotes loses them;
// - setting a value replaces the key's line in place, or adds the line at the end of its section,
//   or adds the section at the end of the text; every other line is kept as it was.
// Line ends may be CR LF or LF; an edited text keeps the style it was read with (CR LF when new).
class ProfileText {
public:
    explicit ProfileText(std::string_view text = {});

    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Stores a value. Line breaks cannot be stored in a profile line, so a key or value holding
    // one (or a key that could not be read back, such as one with "=") is refused: false and
    // nothing changes. A value that would lose blanks or quotes on reading is written in quotes.
    bool setValue(std::string_view section, std::string_view key, std::string_view value);

    std::string text() const;

private:
    struct SectionRange {
        size_t header;  // index of the "[...]" line
        size_t end;     // one past the section's last line
    };

    std::optional<SectionRange> findSection(std::string_view section) const;
    std::optional<size_t> findKey(const SectionRange& range, std::string_view key) const;

    std::vector<std::string> lines_;
    std::string lineEnd_ = "\r\n";
    bool byteOrderMark_ = false;
};

}  // namespace kestrova
