#include "repository/RepositoryFormat.h"

#include <array>
#include <utility>

namespace kestrova::format {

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

bool isLegacyPlaintext(std::string_view plaintext)
{
    return plaintext.find(LegacyDetector) != std::string_view::npos;
}

std::string convertLegacyPlaintext(std::string_view plaintext)
{
    std::string text(plaintext);
    for (const auto& [marker, replacement] : LegacyMarkers)
        text = replaceAll(text, marker, replacement);
    return text;
}

}  // namespace kestrova::format
