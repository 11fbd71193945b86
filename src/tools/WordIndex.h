#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace kestrova {

// A word list (see WordList.h) held in memory for the strength estimator's word test, which asks
// for every word of a password whether it is listed, which listed words it contains and which
// listed words contain it. The lines are the file's non-empty lines without their line ends, in
// one text, with a hash set of them for the exact and the contained questions.
class WordIndex {
public:
    // Whether a listed line passes a caller's further test.
    using LineTest = std::function<bool(std::string_view line)>;

    // The index of the list at `path`, read when it is first asked for and then shared for the
    // rest of the process, by every thread; an empty index when the file cannot be read.
    static const WordIndex& of(const std::string& path);

    // The index of a list's text (lines ended by LF or CR LF).
    explicit WordIndex(std::string_view listText);
    WordIndex(const WordIndex&) = delete;
    WordIndex& operator=(const WordIndex&) = delete;

    bool empty() const { return lines_.empty(); }
    // Whether `text` is a listed line, byte for byte.
    bool contains(std::string_view text) const { return lines_.contains(text); }
    // Whether some listed line found inside `text` (at any byte) passes `test`.
    bool anyLineInside(std::string_view text, const LineTest& test) const;
    // Whether some listed line that has `text` inside it passes `test`.
    bool anyLineContaining(std::string_view text, const LineTest& test) const;

private:
    std::string text_;  // the lines, each followed by LF
    std::unordered_set<std::string_view> lines_;
    std::size_t longestLine_ = 0;
};

}  // namespace kestrova
