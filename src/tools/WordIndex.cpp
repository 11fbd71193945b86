/*
 * Builds an in-memory hash set over a word list's lines without copying them into separate
 * strings. of() caches one index per path behind a mutex, and the constructor fills the
 * open-addressing slots in one pass. slotFor is the single probe used both to insert and to look
 * up. contains answers exact matches, and anyLineInside tries every byte range of a text up to the
 * longest line's length. anyLineContaining scans the whole list text for the given text and maps
 * each hit back to the line around it.
 */
#include "tools/WordIndex.h"

#include "repository/FileIO.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

namespace kestrova {

const WordIndex& WordIndex::of(const std::string& path)
{
    // Indexes are never dropped, so the references handed out stay valid for the whole process. A
    // list that cannot be read is not remembered: it is looked for again on the next rating.
    static const WordIndex noList{std::string()};
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const WordIndex>, std::less<>> indexes;
    const std::lock_guard lock(mutex);
    // A path read before is answered from the map without touching the file again.
    if (const auto found = indexes.find(path); found != indexes.end())
        return *found->second;
    // An empty path is never read; it gets the shared empty index, as an unreadable file does.
    std::optional<std::string> text = path.empty() ? std::nullopt : readWholeFile(path);
    if (!text)
        return noList;
    // The lookup missed under the same lock, so emplace inserts. The unique_ptr keeps the index at
    // a fixed heap address whatever the map does later.
    return *indexes.emplace(path, std::make_unique<const WordIndex>(std::move(*text))).first->second;
}

WordIndex::WordIndex(std::string listText) : text_(std::move(listText))
{
    // Slot values keep place + 1 in 32 bits, so a text this large could not be addressed; it is
    // dropped and the index stays empty.
    if (text_.size() >= std::numeric_limits<std::uint32_t>::max())
        text_.clear();
    const std::size_t lineEnds = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n'));
    // Lines are line feeds + 1. Twice that, rounded up to a power of two, keeps the table at most
    // half full and lets slotFor mask instead of divide. For example, 3 line feeds give 4 lines
    // and 8 slots, and an empty text still gets 2 slots.
    slots_.assign(std::bit_ceil(2 * (lineEnds + 1)), 0);
    for (std::size_t start = 0; start < text_.size();) {
        // find gives npos for a last line without LF; min turns that into the text end.
        const std::size_t end = std::min(text_.find('\n', start), text_.size());
        // A CR right before the LF is left out of the line: "ab\r\n" at 0 gives end 3 and length
        // 2.
        const std::size_t length = end - start - (end > start && text_[end - 1] == '\r' ? 1 : 0);
        if (length > 0) {
            std::uint64_t& slot = slots_[slotFor(std::string_view(text_).substr(start, length))];
            // A duplicate line finds the slot of its first copy and leaves it pointing there.
            if (slot == 0)
                slot = slotValue(start, length);
            longestLine_ = std::max(longestLine_, length);
        }
        start = end + 1;
    }
}

std::string_view WordIndex::lineAt(std::size_t start) const
{
    std::string_view line = std::string_view(text_).substr(start);
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

std::size_t WordIndex::slotFor(std::string_view line) const
{
    // The size is a power of two, so masking gives the hash modulo the size.
    const std::size_t mask = slots_.size() - 1;
    // The loop always ends because the table is at most half full, so an empty slot is always
    // reached.
    for (std::size_t slot = std::hash<std::string_view>{}(line) & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t value = slots_[slot];
        if (value == 0)
            return slot;
        // The low 32 bits hold the length and are compared first. The text is read only when
        // lengths agree, starting at the stored place minus one.
        if ((value & 0xFFFFFFFF) == line.size() && text_.compare((value >> 32) - 1, line.size(), line) == 0)
            return slot;
    }
}

bool WordIndex::contains(std::string_view text) const
{
    // The empty text is never a line; an empty slot from slotFor means the text is not listed.
    return !text.empty() && slots_[slotFor(text)] != 0;
}

bool WordIndex::anyLineInside(std::string_view text, const LineTest& test) const
{
    // Every start byte is tried with every length up to the longest line, so the work grows with
    // text size times longest line. Parts are byte ranges, not characters.
    for (std::size_t start = 0; start < text.size(); ++start) {
        const std::size_t longest = std::min(longestLine_, text.size() - start);
        for (std::size_t length = 1; length <= longest; ++length) {
            const std::string_view part = text.substr(start, length);
            // test runs only on listed parts, and the first part that passes ends the search.
            if (contains(part) && test(part))
                return true;
        }
    }
    return false;
}

bool WordIndex::anyLineContaining(std::string_view text, const LineTest& test) const
{
    // No line holds a line feed, and none is longer than the longest.
    if (text.find('\n') != std::string_view::npos || text.size() > longestLine_)
        return false;
    const std::string_view all = text_;
    const std::boyer_moore_horspool_searcher searcher(text.begin(), text.end());
    // Each occurrence is tried in turn. The search restarts one byte after the last hit, so
    // overlapping hits are found too.
    for (auto found = all.begin(); (found = std::search(found, all.end(), searcher)) != all.end();) {
        const std::size_t at = static_cast<std::size_t>(found - all.begin());
        // The line starts one past the previous LF. When no LF comes before, rfind's npos + 1
        // wraps to 0, the same as at == 0.
        const std::size_t lineStart = at == 0 ? 0 : all.rfind('\n', at - 1) + 1;
        const std::string_view line = lineAt(lineStart);
        // A text that ends in CR can run into the line end, which is not part of the line.
        if (at + text.size() <= lineStart + line.size() && test(line))
            return true;
        found = all.begin() + static_cast<std::ptrdiff_t>(at + 1);
    }
    return false;
}

}  // namespace kestrova
