#pragma once

#include "repository/PasswordMap.h"

#include <string>
#include <vector>

namespace kestrova {

// The finder's columns, numbered as the list shows them.
enum SearchColumn : int { NameColumn = 0, UsernameColumn = 1, PasswordColumn = 2, UrlColumn = 3, NoteColumn = 4 };

struct SearchOptions {
    bool caseSensitive = false;
    bool wholeWords = false;
};

// One application found: its name, the column of the field that matched and what that column shows.
struct SearchResult {
    std::string name;
    int column = NameColumn;
    std::string text;

    bool operator==(const SearchResult&) const = default;
};

// What a password cell shows instead of the password.
inline constexpr const char* PasswordFoundText = "<TEXT FOUND>";
// How many characters of a note the finder shows after the text found.
inline constexpr std::size_t NoteExcerptExtra = 25;

// Full-text search over the applications in table order. The fields are tried in the order user
// name, name, URL, password, note; the first that contains the text reports the application, once.
// Without case sensitivity the comparison ignores case and the user name, URL and note are shown
// lower-cased; the name is always shown as stored and a password never. With whole words the first
// occurrence of the text in a field must be bounded by spaces or the field's ends. An empty text
// finds nothing.
std::vector<SearchResult> searchRepository(const PasswordMap& repository, const std::string& text, SearchOptions options);

}  // namespace kestrova
