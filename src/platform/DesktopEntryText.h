#pragma once

#include <string>

namespace kestrova::platform {

// Values of desktop entry files (".desktop", the freedesktop.org format).

// A value of type string: backslashes and control characters are escaped.
std::string escapeStringValue(const std::string& value);

// One argument of the Exec key: always quoted, with the characters that are special inside quotes
// escaped, and "%" doubled so it is not taken for a field code. The Exec line is then written as a
// string value (escapeStringValue).
std::string quoteExecArgument(const std::string& argument);

}  // namespace kestrova::platform
