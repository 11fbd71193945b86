#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kestrova {

// The word list "pwddict" in the program's folder, read by the password generator and the strength
// estimator: UTF-8, one lower-case word a line, in sections opened by "<Language>" and closed by
// "</Language>".
class WordList {
public:
    static constexpr const char* FileName = "pwddict";

    // The list's path inside `folder`; empty when the folder is empty (no list then).
    static std::string pathIn(const std::string& folder);

    // Calls `visit` with every line, without its line feed and a carriage return before it, until
    // `visit` returns false. False when the file cannot be opened.
    static bool forEachLine(const std::string& path, const std::function<bool(std::string_view line)>& visit);
};

}  // namespace kestrova
