#pragma once

namespace kestrova::app {

// Qt's own texts (the standard buttons of message boxes, the file choosers' labels) follow the
// program's language: for Italian, Qt's Italian translations installed with the system (Debian's
// qt6-translations-l10n) are loaded into the application. English needs nothing. False when
// Italian was asked for and the translations are not installed; Qt's texts then stay English.
bool installQtTexts(bool italian);

}  // namespace kestrova::app
