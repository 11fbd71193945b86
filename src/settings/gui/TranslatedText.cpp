/*
 * Looks up the English text in the current translation and converts the stored result to a QString
 * for widgets.
 */
#include "settings/gui/TranslatedText.h"

#include "controls/StoredText.h"
#include "settings/Translation.h"

namespace kestrova::gui {

QString translated(std::string_view english)
{
    return fromStoredText(translate(english));
}

}  // namespace kestrova::gui
