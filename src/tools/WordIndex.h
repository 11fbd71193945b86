#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// A word list (see WordList.h) held in memory for the strength estimator's word test, which asks
// for every word of a password whether it is listed, which listed words it contains and which
// listed words contain it. A line is one of the file's non-empty lines without its line end.
//
// The index is the file's text and a hash set of its lines as places and lengths in it (open
// addressing, linear probing, half full at most): a quarter of a million lines are indexed in one
// pass over the text and one table, where a set of strings would allocate for every line, and a
// probe reads the text only when the lengths agree.
class WordIndex {
public:
    // Whether a listed line passes a caller's further test.
    using LineTest = std::function<bool(std::string_view line)>;

    // The index of the list at `path`, read when it is first asked for and then shared for the
    // rest of the process, by every thread; an empty index while the file cannot be read.
    static const WordIndex& of(const std::string& path);

    // The index of a list's text (lines ended by LF or CR LF; at most 4 GiB).
    explicit WordIndex(std::string listText);
    WordIndex(const WordIndex&) = delete;
    WordIndex& operator=(const WordIndex&) = delete;

    // Whether `text` is a listed line, byte for byte.
    bool contains(std::string_view text) const;
    // Whether some listed line found inside `text` (at any byte) passes `test`.
    bool anyLineInside(std::string_view text, const LineTest& test) const;
    // Whether some listed line that has `text` inside it passes `test`.
    bool anyLineContaining(std::string_view text, const LineTest& test) const;

private:
    // The line that starts at `start`, without its line end.
    std::string_view lineAt(std::size_t start) const;
    // The slot that holds `line`, or the empty slot where it would go.
    std::size_t slotFor(std::string_view line) const;
    static std::uint64_t slotValue(std::size_t start, std::size_t length) { return (std::uint64_t(start) + 1) << 32 | length; }

    std::string text_;
    // 0 for an empty slot, else (1 + the place in text_ where a line starts) << 32 | its length.
    std::vector<std::uint64_t> slots_;
    std::size_t longestLine_ = 0;
};

}  // namespace kestrova
