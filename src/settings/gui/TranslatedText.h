#pragma once

#include <QString>

#include <string_view>

namespace kestrova::gui {

// An English text of the user interface in the current language, ready for a widget.
QString translated(std::string_view english);

}  // namespace kestrova::gui
