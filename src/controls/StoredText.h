#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace kestrova::gui {

// Texts of the core (names, tree text, values) are bytes: UTF-8, or Windows-1252 when a text was
// made on a Windows system. A text that is valid UTF-8 is shown as such; any other is decoded as
// Windows-1252, so old names still show their accented letters.
QString fromStoredText(std::string_view bytes);

// The bytes the core stores for a text typed in a widget (UTF-8).
std::string toStoredText(const QString& text);

}  // namespace kestrova::gui
