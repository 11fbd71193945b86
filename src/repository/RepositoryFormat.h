#pragma once

#include <array>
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

// Finds one fixed separator quickly. The plaintext is full of "<", "_" and ">", so searches that
// stop at each "<", or skip by what a single character allows, crawl through a large repository.
// This one is a Horspool search over pairs of characters: the last pair under the window decides
// how far the window may move, and pairs that are not in the separator move it by nearly its whole
// length. The table is built once per separator, so repeated searches cost nothing to start.
class SeparatorSearch {
public:
    explicit SeparatorSearch(std::string_view separator);

    // Position of the first occurrence at or after `from`, or npos.
    size_t find(std::string_view text, size_t from = 0) const;
    size_t size() const { return separator_.size(); }

private:
    static constexpr size_t PairBuckets = 4096;
    bool usesPairs() const { return separator_.size() >= 2 && separator_.size() <= 255; }
    static size_t bucket(unsigned char first, unsigned char second) { return ((size_t{first} << 4) ^ second) % PairBuckets; }

    std::string_view separator_;
    // For each bucket of pairs: 0 when no pair of the separator falls in it, else the length of the
    // separator up to the last such pair, so that the window can move to line that pair up.
    std::array<unsigned char, PairBuckets> pairEnd_{};
    // Safe move after the last pair matched but the separator did not.
    size_t shiftAfterMismatch_ = 1;
};

inline size_t findIn(std::string_view text, std::string_view separator)
{
    return text.find(separator);
}

inline size_t findIn(std::string_view text, const SeparatorSearch& separator)
{
    return separator.find(text);
}

// Splits `text` at the first `separator`: returns what precedes it and moves `text` past it.
// Without the separator the whole text is returned and `text` becomes empty.
template <typename Separator>
std::string_view takeUntil(std::string_view& text, const Separator& separator)
{
    const size_t found = findIn(text, separator);
    if (found == std::string_view::npos) {
        std::string_view all = text;
        text = {};
        return all;
    }
    std::string_view head = text.substr(0, found);
    text.remove_prefix(found + separator.size());
    return head;
}

// Replaces every occurrence of `from` by `to`, left to right, in one linear pass.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// What one sweep over decrypted bytes finds: the plaintext is zero-terminated, so its length is
// the place of the first zero byte (or all the bytes), and it is in the older format when three
// 0xB0 bytes appear before that end.
struct PlaintextExtent {
    size_t length;
    bool legacy;
};
PlaintextExtent measurePlaintext(std::string_view bytes);

// Rewrites a plaintext of the older format, whose short markers stand for the separators.
std::string convertLegacyPlaintext(std::string_view plaintext);

}  // namespace kestrova::format
