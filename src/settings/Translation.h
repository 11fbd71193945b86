#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace kestrova {

// One row of the translation table.
struct TranslationPair {
    const char* english;
    const char* italian;
};

// The table in its fixed order. An English text may appear in more than one row; the later row
// wins.
std::span<const TranslationPair> translationTable();

// The library whose presence beside the program selects Italian. Nothing in it is used.
inline constexpr const char* MarkerLibraryFileName = "libKestrovaDoziITA.so";

// The texts of one language: English returns every text unchanged; Italian replaces each text
// that is a key of the table (matched byte for byte) and leaves any other text in English.
class Translation {
public:
    Translation() = default;  // English
    static Translation italian();
    // Italian when the marker library beside the program loads, or else when the user's locale
    // asks for Italian messages; otherwise English.
    static Translation forProgramFolder(const std::string& programFolder);

    bool isItalian() const { return italian_; }
    size_t size() const { return texts_.size(); }  // distinct English texts with a translation
    std::string translate(std::string_view english) const;

private:
    bool italian_ = false;
    std::map<std::string, std::string, std::less<>> texts_;
};

// Loads the marker library from the program's folder; true when it loads. It then stays loaded.
bool loadMarkerLibrary(const std::string& programFolder);

// Whether the user's locale asks for Italian messages: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty names an Italian locale ("it", "it_IT.UTF-8", "it_CH@euro", ...).
bool localeIsItalian();

// "libKestrovaDoziITA.so" when the marker beside the program loads, otherwise "": what an
// installation copies along with the program.
std::string markerLibraryName(const std::string& programFolder);

// Chooses the language of the process from the marker library beside the program (by default
// the running program's folder); true for Italian. Called once at start, before any other thread
// runs: translate() reads the choice without a lock.
bool loadLanguage(const std::string& programFolder);
bool loadLanguage();

// The language chosen by loadLanguage (English before it is called).
const Translation& currentTranslation();

// The text in the current language. Callers pass the English literal and use the result at once;
// composed messages translate each part before joining them.
std::string translate(std::string_view english);

}  // namespace kestrova
