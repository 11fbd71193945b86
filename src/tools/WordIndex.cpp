#include "tools/WordIndex.h"

#include "repository/FileIO.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace kestrova {

const WordIndex& WordIndex::of(const std::string& path)
{
    // Indexes are never dropped, so the references handed out stay valid for the whole process.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const WordIndex>, std::less<>> indexes;
    const std::lock_guard lock(mutex);
    auto& index = indexes[path];
    if (!index) {
        const std::optional<std::string> text = path.empty() ? std::nullopt : readWholeFile(path);
        index = std::make_unique<const WordIndex>(text ? std::string_view(*text) : std::string_view());
    }
    return *index;
}

WordIndex::WordIndex(std::string_view listText)
{
    text_.reserve(listText.size() + 1);
    std::size_t count = 0;
    while (!listText.empty()) {
        const std::size_t end = listText.find('\n');
        std::string_view line = listText.substr(0, end);
        listText.remove_prefix(end == std::string_view::npos ? listText.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        text_.append(line).push_back('\n');
        ++count;
    }
    // The views are taken once the text has stopped growing.
    lines_.reserve(count);
    for (std::string_view rest = text_; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        lines_.insert(line);
        longestLine_ = std::max(longestLine_, line.size());
        rest.remove_prefix(end + 1);
    }
}

bool WordIndex::anyLineInside(std::string_view text, const LineTest& test) const
{
    for (std::size_t start = 0; start < text.size(); ++start) {
        const std::size_t longest = std::min(longestLine_, text.size() - start);
        for (std::size_t length = 1; length <= longest; ++length) {
            const std::string_view part = text.substr(start, length);
            if (lines_.contains(part) && test(part))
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
    for (auto found = all.begin(); (found = std::search(found, all.end(), searcher)) != all.end(); ++found) {
        const std::size_t at = static_cast<std::size_t>(found - all.begin());
        const std::size_t lineStart = at == 0 ? 0 : all.rfind('\n', at - 1) + 1;
        const std::size_t lineEnd = all.find('\n', at);
        if (test(all.substr(lineStart, lineEnd - lineStart)))
            return true;
        // The rest of this line has been answered for: go on from its line feed.
        found = all.begin() + static_cast<std::ptrdiff_t>(lineEnd);
    }
    return false;
}

}  // namespace kestrova
