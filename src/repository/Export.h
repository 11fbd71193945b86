#pragma once

#include "repository/MessageText.h"
#include "repository/PasswordMap.h"
#include "repository/Reporter.h"

#include <string>
#include <string_view>

namespace kestrova {

// The CSV and XML exports of a repository. Both read the application list from the repository's
// last serialisation (not from a fresh walk of the table), as the text model does. Export files
// hold secrets in clear text, so they are written readable by their owner only; an existing file
// is replaced whole or left untouched.

// One line per application of the last serialisation: name, username, password, note, URL,
// expiration and extra password joined by "," and ended by LF, values taken from the table and
// written as they are (no quoting). On a file that cannot be written it reports "Error opening
// destination file" (caption "Error") and returns false.
bool exportCsv(const PasswordMap& repository, const std::string& path, Reporter& reporter,
               const TranslateFunction& translate = {});

// The applications part of the last serialisation, escaped, inside an XML declaration and a
// _REPOSITORY element; no line breaks. Errors as for exportCsv.
bool exportXml(const PasswordMap& repository, const std::string& path, Reporter& reporter,
               const TranslateFunction& translate = {});

// The contents the two exports write.
std::string csvExportText(const PasswordMap& repository);
std::string xmlExportText(const PasswordMap& repository);

// Escapes & < > " and ' as XML entities everywhere except inside the repository's own tags
// ("<_APPLICATION>", "</_NOTE>", "<_IMAGE/>", ...), which are kept as they are.
std::string escapeXmlKeepingTags(std::string_view text);

}  // namespace kestrova
