#pragma once

#include "repository/ApplicationTable.h"

#include <optional>
#include <string_view>
#include <vector>

namespace kestrova {

// The pieces of a repository plaintext, as views into it.
struct ParsedPlaintext {
    bool lockFlag = false;
    // The identifier the header names; none when it names none.
    std::optional<std::string_view> identifier;
    std::string_view passphrase;
    // Everything from the passphrase on.
    std::string_view serialisation;
    std::vector<std::string_view> favourites;
    std::string_view treeText;
    ApplicationTable::Listing applications;
};

// Splits a plaintext (already cut at its first zero byte and converted from the older format)
// into its pieces; nothing when one of the three required separators is missing.
std::optional<ParsedPlaintext> parseRepositoryPlaintext(std::string_view text);

}  // namespace kestrova
