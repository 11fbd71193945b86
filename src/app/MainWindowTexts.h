#pragma once

#include "settings/gui/TranslatedText.h"

#include <QString>

#include <string>
#include <vector>

namespace kestrova::app {

// The text that stands in an edit for a hidden username or password: twelve asterisks and a
// blank. It is never taken as a value.
inline constexpr const char* PasswordMask = "************ ";

// Paths longer than this many characters are shown shortened in the path edit (1096).
inline constexpr int ShownPathLength = 95;

// The main window and its parts call the one helper of the user interface by its plain name.
using gui::translated;

// A repository path as the main window shows it: longer than 95 characters, its first 3
// characters, "..." and its last 95 characters; otherwise whole.
QString shortenedPath(const QString& path);

// A message format ("%s" and "%d" place-holders) with the values put in, in order. The format
// is translated before; the values are inserted as they are, so a "%" inside a value stays.
std::string fillPlaceholders(const std::string& format, const std::vector<std::string>& values);

}  // namespace kestrova::app
