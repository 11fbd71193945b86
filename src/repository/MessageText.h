#pragma once

#include "repository/Reporter.h"

#include <functional>
#include <string>

namespace kestrova {

// Turns an English text of the user interface into the text shown in the current language.
// An empty function leaves every text in English.
using TranslateFunction = std::function<std::string(const std::string&)>;

inline std::string translateText(const TranslateFunction& translate, const std::string& english)
{
    return translate ? translate(english) : english;
}

// Reports an error box: the text and the caption "Error", both translated, with the error icon.
inline void reportError(Reporter& reporter, const TranslateFunction& translate, const std::string& text)
{
    reporter.report({translateText(translate, text), translateText(translate, "Error"), MessageIcon::Error});
}

}  // namespace kestrova
