#include "repository/RepositoryFormat.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kestrova::format {

SeparatorSearch::SeparatorSearch(std::string_view separator) : separator_(separator)
{
    if (!usesPairs())
        return;
    // For each pair of the separator, the length of the separator up to and including it; a pair
    // that recurs keeps its last place, the one that allows the smallest, safe move.
    const auto* bytes = reinterpret_cast<const unsigned char*>(separator.data());
    const size_t length = separator.size();
    for (size_t end = 2; end < length; ++end)
        pairEnd_[bucket(bytes[end - 2], bytes[end - 1])] = static_cast<unsigned char>(end);
    unsigned char& last = pairEnd_[bucket(bytes[length - 2], bytes[length - 1])];
    shiftAfterMismatch_ = last == 0 ? length - 1 : length - last;
    last = static_cast<unsigned char>(length);
}

size_t SeparatorSearch::find(std::string_view text, size_t from) const
{
    const size_t length = separator_.size();
    if (from > text.size() || length > text.size() - from)
        return std::string_view::npos;
    if (!usesPairs())
        return text.find(separator_, from);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto pairEndAt = [&](size_t windowEnd) { return pairEnd_[bucket(bytes[windowEnd - 2], bytes[windowEnd - 1])]; };
    // `windowEnd` is where the window under test ends; its last pair decides the move.
    for (size_t windowEnd = from + length; windowEnd <= text.size();) {
        unsigned char end = pairEndAt(windowEnd);
        // Most pairs are not in the separator: the window moves by length-1 at each step, a stride
        // that does not wait for the table.
        while (end == 0) {
            windowEnd += length - 1;
            if (windowEnd > text.size())
                return std::string_view::npos;
            end = pairEndAt(windowEnd);
        }
        if (end < length) {
            windowEnd += length - end;
        } else if (std::memcmp(text.data() + windowEnd - length, separator_.data(), length) == 0) {
            return windowEnd - length;
        } else {
            windowEnd += shiftAfterMismatch_;
        }
    }
    return std::string_view::npos;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    result.reserve(text.size());
    size_t start = 0;
    for (size_t found; (found = text.find(from, start)) != std::string_view::npos;) {
        result.append(text.substr(start, found - start));
        result.append(to);
        start = found + from.size();
    }
    result.append(text.substr(start));
    return result;
}

namespace {

const std::string_view LegacyDetector = "\xB0\xB0\xB0";

// Old marker and its replacement, applied in this order.
const std::array<std::pair<std::string_view, std::string_view>, 13> LegacyMarkers{{
    {"\xB0\xB0\xB0", ApplicationsBegin},
    {"$$$", UsernameOpen},
    {"%%%", UsernameEnd},
    {"&&&", ApplicationEnd},
    {"!!!", PasswordEnd},
    {"===", NoteEnd},
    {")))", UrlEnd},
    {"(((", FavouritesBegin},
    {"???", FavouriteEnd},
    {"TTT", TreeBegin},
    {"\xA3\xA3\xA3", PassphraseOpen},
    {"^=^=", TreeImageTag},
    {"@@@@\xE7\xE7", TreeTypeTag},
}};

}  // namespace

PlaintextExtent measurePlaintext(std::string_view bytes)
{
    // Block by block, so that each block is still in the cache for the second search; a
    // repository can be larger than the cache.
    constexpr size_t Block = 32 * 1024;
    PlaintextExtent extent{bytes.size(), false};
    for (size_t at = 0; at < extent.length; at += Block) {
        size_t blockEnd = std::min(at + Block, extent.length);
        if (const void* zero = std::memchr(bytes.data() + at, '\0', blockEnd - at)) {
            extent.length = static_cast<size_t>(static_cast<const char*>(zero) - bytes.data());
            blockEnd = extent.length;
        }
        // The mark may straddle the border with the previous block.
        const size_t from = at < LegacyDetector.size() ? 0 : at - (LegacyDetector.size() - 1);
        if (!extent.legacy)
            extent.legacy = bytes.substr(from, blockEnd - from).find(LegacyDetector) != std::string_view::npos;
    }
    return extent;
}

std::string convertLegacyPlaintext(std::string_view plaintext)
{
    std::string text(plaintext);
    for (const auto& [marker, replacement] : LegacyMarkers)
        text = replaceAll(text, marker, replacement);
    return text;
}

}  // namespace kestrova::format
