#pragma once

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

// Replaces every occurrence of `from` by `to`, left to right, in one linear pass.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// Rewrites a plaintext of the older format, whose short markers stand for the separators.
bool isLegacyPlaintext(std::string_view plaintext);
std::string convertLegacyPlaintext(std::string_view plaintext);

}  // namespace kestrova::format
