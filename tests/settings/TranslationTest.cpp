/*
 * Tests the English-to-Italian text table, the Translation built from it, and how Italian is
 * picked: by the locale variables or by a marker library beside the program. The table tests check
 * the key count and order, and that each Italian text keeps its key's outer blanks, line breaks
 * and place-holders. loadLanguage sets the process-wide translation used by translate and
 * currentTranslation. So the marker tests reset it in TearDown by loading from a folder that does
 * not exist, and they pin LC_ALL to C.UTF-8 so only the marker decides.
 */
#include "settings/Translation.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>

#include "SettingsTestFolders.h"
#include "support/EnvironmentVariable.h"
#include "support/TempDir.h"

namespace kestrova {
namespace {

using test::TempDir;
using test::writeFile;

// The table holds some English texts more than once, so each key is kept once, in the order first
// seen.
std::vector<std::string> distinctKeysInTableOrder()
{
    std::vector<std::string> keys;
    std::set<std::string> seen;
    for (const auto& pair : translationTable()) {
        if (seen.insert(pair.english).second)
            keys.push_back(pair.english);
    }
    return keys;
}

TEST(TranslationTable, Has184DistinctKeysEachWithAnItalianText)
{
    const auto keys = distinctKeysInTableOrder();
    // 184 distinct keys. The checks at fixed places pin the table's order, and place 46 is a text
    // that appears on two rows.
    ASSERT_EQ(keys.size(), 184u);
    EXPECT_EQ(keys.front(), "English Version");
    EXPECT_EQ(keys[21], "Status: Locked");
    EXPECT_EQ(keys[46], " becomes the default repository?");
    EXPECT_EQ(keys.back(), "EXPIRED");

    const Translation italian = Translation::italian();
    // The Italian translation holds one entry per distinct key, not one per row.
    EXPECT_EQ(italian.size(), 184u);
    for (const auto& pair : translationTable())
        EXPECT_FALSE(std::string(pair.italian).empty()) << pair.english;
}

// Messages are composed from translated parts and format strings are filled in after translation,
// so each Italian text must keep its key's outer blanks, line breaks and place-holders.
TEST(TranslationTable, ItalianTextsKeepBlanksLineBreaksAndPlaceHolders)
{
    // Place-holders are gathered in order into one string, so the Italian text must keep their
    // order as well as their count.
    const std::regex placeHolder("%[sd]");
    auto placeHolders = [&](const std::string& text) {
        std::string found;
        for (std::sregex_iterator match(text.begin(), text.end(), placeHolder), end; match != end; ++match)
            found += match->str();
        return found;
    };
    for (const auto& pair : translationTable()) {
        const std::string english = pair.english;
        const std::string italian = pair.italian;
        SCOPED_TRACE(english);
        EXPECT_EQ(english.front() == ' ', italian.front() == ' ');
        EXPECT_EQ(english.back() == ' ', italian.back() == ' ');
        EXPECT_EQ(english.back() == '\n', italian.back() == '\n');
        EXPECT_EQ(std::count(english.begin(), english.end(), '\n'), std::count(italian.begin(), italian.end(), '\n'));
        EXPECT_EQ(placeHolders(english), placeHolders(italian));
    }
}

TEST(TranslationTable, ALaterPairForTheSameTextWins)
{
    int rows = 0;
    for (const auto& pair : translationTable())
        rows += std::string(pair.english) == " becomes the default repository?";
    // Two rows share this key, which is why the table has more rows than distinct keys.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(Translation::italian().translate(" becomes the default repository?"), " diventi il repository di default?");
}

struct TextCase {
    const char* english;
    const char* italian;
};

TEST(Translation, ItalianReplacesTableTextsByteForByte)
{
    // Matching is exact: a missing trailing blank or different capitals leave the text English, as
    // does the empty string.
    const TextCase cases[] = {
        {"Status: Locked", "Stato: Bloccato"},
        {"Status: Unlocked", "Stato: Aperto"},
        {"Error", "Errore"},
        {"Cancel", "Annulla"},
        {"Passphrase doesn't match. Program Abort.", "Passphrase sbagliata. Terminazione Programma."},
        {"BEGIN: Kestrova is successfully starded ", "AVVIO: Kestrova avviato correttamente "},
        {"Do you want that ", "Vuoi che "},
        {"EXPIRING IN", "SCADE TRA"},
        {"DAYS", "GIORNI"},
        {"EXPIRES TODAY", "SCADE OGGI"},
        {"EXPIRED", "SCADUTA"},
        {"Favorites", "Preferite"},
        {"Internet", "Internet"},
        {"English Version", "Versione Italiana"},
        {"Error reading from registry", "Errore nella lettura dal registro"},
        // Near misses and texts outside the table stay English.
        {"BEGIN: Kestrova is successfully starded", "BEGIN: Kestrova is successfully starded"},
        {"status: locked", "status: locked"},
        {"Enter at least an Application name", "Enter at least an Application name"},
        {"", ""},
    };
    const Translation italian = Translation::italian();
    // A default-built Translation returns every text unchanged.
    const Translation english;
    for (const auto& text : cases) {
        EXPECT_EQ(italian.translate(text.english), text.italian) << text.english;
        EXPECT_EQ(english.translate(text.english), text.english);
    }
    EXPECT_EQ(italian.translate("Status: Locked\nRequesting to access to a locked repository."),
              "Stato: Bloccato\nRichiesta di accesso a un repository bloccato.");
}

TEST(Translation, TheLocaleAsksForItalianByItsFirstSetVariable)
{
    struct Case {
        std::optional<std::string> all, messages, lang;
        bool italian;
    };
    // The order is LC_ALL, then LC_MESSAGES, then LANG, and the first one set and non-empty
    // decides. Only the language part counts, so it and it_CH@euro are Italian but ita is not.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "it_IT.UTF-8", true},
        {std::nullopt, std::nullopt, "it", true},
        {std::nullopt, std::nullopt, "it_CH@euro", true},
        {std::nullopt, "it_IT.UTF-8", "en_GB.UTF-8", true},
        {"C.UTF-8", "it_IT.UTF-8", "it_IT.UTF-8", false},  // LC_ALL decides
        {"", "", "it_IT.UTF-8", true},                    // empty means not set
        {std::nullopt, std::nullopt, "en_US.UTF-8", false},
        {std::nullopt, std::nullopt, "ita", false},
        {std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const test::EnvironmentVariable all("LC_ALL", c.all);
        const test::EnvironmentVariable messages("LC_MESSAGES", c.messages);
        const test::EnvironmentVariable lang("LANG", c.lang);
        EXPECT_EQ(localeIsItalian(), c.italian) << c.all.value_or("-") << " " << c.messages.value_or("-") << " "
                                                << c.lang.value_or("-");
    }
    const test::EnvironmentVariable lang("LANG", std::string("it_IT.UTF-8"));
    const test::EnvironmentVariable all("LC_ALL", std::nullopt);
    TempDir noMarker;
    // With LANG Italian and LC_ALL unset, a folder without the marker still gives Italian; the
    // locale alone is enough.
    EXPECT_TRUE(Translation::forProgramFolder(noMarker.path()).isItalian());
}

class MarkerLibraryTest : public ::testing::Test {
protected:
    TempDir programFolder;
    // The marker alone decides here, whatever the locale of the machine.
    test::EnvironmentVariable all{"LC_ALL", std::string("C.UTF-8")};

    void TearDown() override { loadLanguage(programFolder.file("no-such-folder")); }
};

TEST_F(MarkerLibraryTest, WithoutTheMarkerTheProgramSpeaksEnglish)
{
    EXPECT_FALSE(Translation::forProgramFolder(programFolder.path()).isItalian());
    EXPECT_EQ(markerLibraryName(programFolder.path()), "");
    // Without a marker, loadLanguage reports false and the global translate stays English.
    EXPECT_FALSE(loadLanguage(programFolder.path()));
    EXPECT_EQ(translate("Status: Locked"), "Status: Locked");
}

TEST_F(MarkerLibraryTest, TheBuiltMarkerBesideTheProgramSelectsItalian)
{
    test::copyBuiltMarkerLibraryTo(programFolder.path());
    EXPECT_TRUE(Translation::forProgramFolder(programFolder.path()).isItalian());
    // markerLibraryName gives the file name found, or an empty string when no file qualifies.
    EXPECT_EQ(markerLibraryName(programFolder.path()), "libKestrovaDoziITA.so");

    EXPECT_TRUE(loadLanguage(programFolder.path()));
    EXPECT_TRUE(currentTranslation().isItalian());
    EXPECT_EQ(translate("Status: Locked"), "Stato: Bloccato");
    // The trailing blank makes a key that is not in the table, so the text stays English.
    EXPECT_EQ(translate("Status: Locked "), "Status: Locked ");
}

TEST_F(MarkerLibraryTest, AFileThatIsNoLibraryDoesNotSelectItalian)
{
    // The right name alone is not enough: a file that is no loadable library is ignored.
    writeFile(programFolder.file("libKestrovaDoziITA.so"), "not a shared library");
    EXPECT_FALSE(Translation::forProgramFolder(programFolder.path()).isItalian());
    EXPECT_EQ(markerLibraryName(programFolder.path()), "");
}

TEST_F(MarkerLibraryTest, TheBuildKeepsTheMarkerAwayFromThePrograms)
{
    // The build puts the marker in lang/ beside bin/ and not in bin/ itself. So the built programs
    // there are not switched to Italian by it.
    EXPECT_TRUE(std::filesystem::exists(test::builtMarkerLibrary()));
    EXPECT_FALSE(std::filesystem::exists(std::string(KESTROVA_BIN_DIR) + "/libKestrovaDoziITA.so"));
}

}  // namespace
}  // namespace kestrova
