#pragma once

#include <string>
#include <string_view>

namespace kestrova::dozi {

// A reply field from the program's socket as UTF-8 for the browser. Well-formed UTF-8 passes
// unchanged; every byte that does not belong to a well-formed sequence (a repository written on a
// Windows-1252 system) is read as one Windows-1252 character.
std::string utf8FromSocketText(std::string_view bytes);

}  // namespace kestrova::dozi
