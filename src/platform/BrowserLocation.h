#pragma once

#include <string>
#include <vector>

namespace kestrova::platform {

// The browser that carries the form filler. Its executable is looked up under these names, in
// this order of preference.
const std::vector<std::string>& browserExecutableNames();

// The folders searched for the browser: the absolute entries of $PATH in order, then "/usr/bin"
// when $PATH does not name it.
std::vector<std::string> browserSearchFolders();

// Full path of the first executable regular file found, trying each name in every folder before
// the next name; "" when there is none.
std::string findBrowserExecutable(const std::vector<std::string>& searchFolders);

// The folder of that executable (no trailing "/"); "" when no browser is installed.
std::string findBrowserFolder(const std::vector<std::string>& searchFolders);

}  // namespace kestrova::platform
