#pragma once

#include <functional>
#include <string>
#include <string_view>

// The fixed separators of the repository plaintext and of the packed application value.
namespace kestrova::format {

inline constexpr std::string_view LockWordOn = "filelock";
inline constexpr std::string_view LockWordOff = "nofile";
inline constexpr std::string_view PassphraseOpen = "<_PASSPHRASE>";
inline constexpr std::string_view ApplicationsBegin = "</_PASSPHRASE><_APPLICATION>";
inline constexpr std::string_view UsernameOpen = "<_USERNAME>";
inline constexpr std::string_view ApplicationEnd = "</_EXTRAPWD></_APPLICATION><_APPLICATION>";
inline constexpr std::string_view FavouritesBegin = "</_APPLICATION><_CACHE_ITEM>";
inline constexpr std::string_view FavouriteEnd = "</_CACHE_ITEM><_CACHE_ITEM>";
inline constexpr std::string_view TreeBegin = "</_CACHE_ITEM><_TREE_BEGIN>";

inline constexpr std::string_view UsernameEnd = "</_USERNAME><_PASSWORD>";
inline constexpr std::string_view PasswordEnd = "</_PASSWORD><_NOTE>";
inline constexpr std::string_view NoteEnd = "</_NOTE><_URL>";
inline constexpr std::string_view UrlEnd = "</_URL><_EXPIRATION>";
inline constexpr std::string_view ExpirationEnd = "</_EXPIRATION><_EXTRAPWD>";

inline constexpr std::string_view TreeImageTag = "<_IMAGE/>";
inline constexpr std::string_view TreeTypeTag = "<_TREE_TYPE/>";

// Finds one fixed separator quickly: the plaintext is full of "<" characters, so a search that
// stops at each of them is slow on large repositories; this one skips ahead by the separator's
// length.
class SeparatorSearch {
public:
    explicit SeparatorSearch(std::string_view separator)
        : separator_(separator), searcher_(separator.begin(), separator.end()) {}

    // Position of the first occurrence at or after `from`, or npos.
    size_t find(std::string_view text, size_t from = 0) const
    {
        if (from > text.size())
            return std::string_view::npos;
        auto begin = searcher_(text.begin() + static_cast<std::ptrdiff_t>(from), text.end()).first;
        return begin == text.end() ? std::string_view::npos : static_cast<size_t>(begin - text.begin());
    }
    size_t size() const { return separator_.size(); }

private:
    std::string_view separator_;
    std::boyer_moore_horspool_searcher<std::string_view::const_iterator> searcher_;
};

// Replaces every occurrence of `from` by `to`, left to right, in one linear pass.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// Rewrites a plaintext of the older format, whose short markers stand for the separators.
bool isLegacyPlaintext(std::string_view plaintext);
std::string convertLegacyPlaintext(std::string_view plaintext);

}  // namespace kestrova::format
