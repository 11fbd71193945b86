/*
 * Checks the tool commands that need no settings file: password generation, the strength score,
 * search across a repository's fields, and the expiry list. Most runs go in process through
 * runCliInProcess with default locations. Two tests build their own installation to control where
 * the word list pwddict is found, and one runs the built program as a separate process.
 * Repositories are made by createWith under one fixed passphrase, which every later command reads
 * from standard input before any other input line.
 */
#include "cli/CliRunner.h"
#include "support/TempDir.h"
#include "tools/Utf8Text.h"

#include <gtest/gtest.h>

#include <regex>

using kestrova::test::CliRun;
using kestrova::test::runCliInProcess;
using kestrova::test::TempDir;

namespace {

// Ends in a line feed because the tool reads the passphrase as one input line; "strength -" reads
// the password from the line after it.
const std::string Passphrase = "tool passphrase\n";

bool matches(const std::string& text, const std::string& pattern)
{
    // regex_match needs the whole output, trailing line feed included, to fit the pattern.
    return std::regex_match(text, std::regex(pattern));
}

class ToolCommands : public testing::Test {
protected:
    TempDir dir;
    std::string repo = dir.file("tools.kvf");

    void createWith(const std::vector<std::vector<std::string>>& additions)
    {
        ASSERT_EQ(runCliInProcess({"create", repo}, Passphrase).exitCode, 0);
        // Each argument list is taken by value so "add" and the repository path can be put in
        // front without touching the caller's list.
        for (std::vector<std::string> arguments : additions) {
            arguments.insert(arguments.begin(), {"add", repo});
            ASSERT_EQ(runCliInProcess(arguments, Passphrase).exitCode, 0);
        }
    }
};

}  // namespace

TEST_F(ToolCommands, GenerateMakesOnePasswordOfTheRequestedKind)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string pattern;
    };
    // Defaults give eight lower-case letters and digits; length 0 prints only the line end;
    // --special with --set adds the given characters to the allowed ones.
    const Case cases[] = {
        {{"generate"}, "[a-z0-9]{8}\n"},
        {{"generate", "--length", "20", "--type", "letters", "--case-sensitive"}, "[a-zA-Z]{20}\n"},
        {{"generate", "--length", "15", "--type", "numbers"}, "[0-9]{15}\n"},
        {{"generate", "--length", "0"}, "\n"},
        {{"generate", "--length", "12", "--special", "--set", "#"}, "[a-z0-9#]{12}\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = runCliInProcess(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(matches(run.out, c.pattern)) << run.out;
    }
    // The pattern above allows '#' but does not demand it, so a separate run checks that the
    // special character actually occurs.
    const CliRun special = runCliInProcess({"generate", "--length", "12", "--special", "--set", "#"});
    EXPECT_NE(special.out.find('#'), std::string::npos) << special.out;
    // The set character takes two bytes in UTF-8, so length is counted in characters with
    // characterCount, not in bytes.
    const CliRun pound = runCliInProcess({"generate", "--length", "10", "--special", "--set", "\xC2\xA3"});
    EXPECT_EQ(kestrova::utf8::characterCount(pound.out), 11u) << pound.out;  // ten characters and the line feed
    EXPECT_NE(pound.out.find("\xC2\xA3"), std::string::npos) << pound.out;
    // Twenty letters without a capital would happen once in a million runs.
    const CliRun mixed = runCliInProcess({"generate", "--length", "20", "--type", "letters", "--case-sensitive"});
    EXPECT_TRUE(matches(mixed.out, "[a-zA-Z]*[A-Z][a-zA-Z]*\n")) << mixed.out;
}

TEST_F(ToolCommands, GenerateRefusesBadOptions)
{
    // Each case exits with 1 and prints nothing on standard output: negative, non-numeric and
    // trailing-text lengths, 4097, an unknown type, an empty special set, an unknown mnemonic
    // language, a mnemonic with numbers, a stray argument, and --length with no value.
    const std::vector<std::vector<std::string>> cases{
        {"generate", "--length", "-1"},
        {"generate", "--length", "eight"},
        {"generate", "--length", "8x"},
        {"generate", "--length", "4097"},
        {"generate", "--type", "symbols"},
        {"generate", "--special", "--set", ""},
        {"generate", "--mnemonic", "Klingon"},
        {"generate", "--mnemonic", "English", "--type", "numbers"},
        {"generate", "extra"},
        {"generate", "--length"},
    };
    for (const auto& arguments : cases) {
        const CliRun run = runCliInProcess(arguments);
        // arguments[1] names the failing case in the message; for "extra" it is the stray argument
        // itself.
        EXPECT_EQ(run.exitCode, 1) << arguments[1];
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(ToolCommands, MnemonicPasswordsComeFromTheWordListBesideTheProgram)
{
    // The built program runs as a separate process, so it looks for pwddict beside itself in the
    // build folder.
    const std::string program = std::string(KESTROVA_BIN_DIR) + "/kestrova-cli";
    const std::string list = kestrova::test::readFile(std::string(KESTROVA_BIN_DIR) + "/pwddict");
    int exitCode = -1;
    // Seven letters plus the line feed make the eight characters expected below.
    const std::string word = kestrova::test::runCommand(program + " generate --mnemonic Espanol --length 7 --type letters", "", exitCode);
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(kestrova::utf8::characterCount(word), 8u) << word;
    // Searched from the section's start: a word may be listed in more than one language.
    const size_t section = list.find("<Espanol>");
    // The word keeps its line feed, so "\n" + word matches a whole list line; the hit must also
    // come before the section's closing tag.
    const size_t at = list.find("\n" + word, section);
    EXPECT_TRUE(at != std::string::npos && at < list.find("</Espanol>")) << word;

    // No 60-letter English word is in the list, so the run fails with 1; its error output is
    // discarded.
    kestrova::test::runCommand(program + " generate --mnemonic English --length 60 2>/dev/null", "", exitCode);
    EXPECT_EQ(exitCode, 1);  // no word that long
}

TEST_F(ToolCommands, AnInstalledCopyReadsTheWordListInItsDataFolder)
{
    // Programs in usr/bin, data files in usr/share/kestrova, as cmake --install lays them out.
    kestrova::test::CliInstallation installation;
    // With the program folder at usr/bin, the list copied to usr/share/kestrova below is found;
    // before the copy no list exists in either place.
    installation.locations.programFolder = installation.dir.file("usr/bin");
    const std::string dataFolder = installation.dir.file("usr/share/kestrova");
    std::filesystem::create_directories(installation.locations.programFolder);
    std::filesystem::create_directories(dataFolder);
    const std::vector<std::string> generate{"generate", "--mnemonic", "English", "--length", "6", "--type", "letters"};
    // A missing word list fails with 3.
    EXPECT_EQ(runCliInProcess(generate, "", installation.locations).exitCode, 3);  // no list anywhere

    std::filesystem::copy_file(std::string(KESTROVA_BIN_DIR) + "/pwddict", dataFolder + "/pwddict");
    const CliRun run = runCliInProcess(generate, "", installation.locations);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(kestrova::utf8::characterCount(run.out), 7u) << run.out;  // the word and its line end
}

TEST_F(ToolCommands, StrengthPrintsTotalAndScores)
{
    // Output is a total and three scores; two letters score zero everywhere, and twenty rare
    // letters give a total of 97 with scores 1, 0.9 and 1.
    EXPECT_EQ(runCliInProcess({"strength", "ab"}).out, "0 0 0 0\n");
    EXPECT_EQ(runCliInProcess({"strength", "qzxjvkqzxjvkqzxjvkqz"}).out, "97 1 0.9 1\n");
    EXPECT_EQ(runCliInProcess({"strength"}).exitCode, 1);
    // A password that starts like an option follows "--".
    EXPECT_EQ(runCliInProcess({"strength", "--", "--ab"}).exitCode, 0);
}

TEST_F(ToolCommands, StrengthLooksWordsUpInTheListBesideTheProgram)
{
    kestrova::test::CliInstallation installation;
    // The list is copied beside this installation's program only.
    std::filesystem::copy_file(std::string(KESTROVA_BIN_DIR) + "/pwddict", installation.locations.programFolder + "/pwddict");
    // A listed word and a word of the same letters' kinds and length that no list holds: the
    // comparison holds whether or not an installed copy's list exists on this machine too.
    const CliRun listed = runCliInProcess({"strength", "houses"}, "", installation.locations);
    const CliRun unlisted = runCliInProcess({"strength", "hqxzjw"}, "", installation.locations);
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // The last figure is the dictionary score: a listed word scores lower than an unknown one.
    const auto dictionaryScore = [](const std::string& line) { return std::stod(line.substr(line.rfind(' ') + 1)); };
    EXPECT_LT(dictionaryScore(listed.out), dictionaryScore(unlisted.out)) << listed.out << unlisted.out;
}

TEST_F(ToolCommands, StrengthComparesWithTheRepository)
{
    // The password under test equals Mail's user name, so comparing with the repository lowers the
    // total from 97 to 82 and the last score from 1 to 0.7.
    createWith({{"Mail", "--username", "qzxjvkqzxjvkqzxjvkqz"}});
    const CliRun run = runCliInProcess({"strength", "qzxjvkqzxjvkqzxjvkqz", "--repository", repo}, Passphrase);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "82 1 0.9 0.7\n");
    // A wrong passphrase gives 2, and a repository that does not exist gives 3.
    EXPECT_EQ(runCliInProcess({"strength", "whatever", "--repository", repo}, "wrong\n").exitCode, 2);
    EXPECT_EQ(runCliInProcess({"strength", "whatever", "--repository", dir.file("none.kvf")}, Passphrase).exitCode, 3);
}

TEST_F(ToolCommands, SearchListsNameColumnAndText)
{
    createWith({{"Bank", "--password", "Mail-Secret"},
                {"Mail", "--username", "Bob", "--note", "x"},
                {"Notes", "--note", "mail\tfrom\nbob about the bank statement"}});
    // Search ignores case by default. Each hit prints the application, a column (0 name, 1 user
    // name, 2 password, 4 note in these rows) and the text from the hit, with the note's tab and
    // line feed shown as spaces.
    CliRun run = runCliInProcess({"search", repo, "BOB"}, Passphrase);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Mail\t1\tbob\nNotes\t4\tbob about the bank statement\n");

    run = runCliInProcess({"search", repo, "mail"}, Passphrase);
    // A password hit shows the marker <TEXT FOUND> instead of the password; the note's text is cut
    // after "bank ".
    EXPECT_EQ(run.out, "Bank\t2\t<TEXT FOUND>\nMail\t0\tMail\nNotes\t4\tmail from bob about the bank \n");

    // Matching case drops Mail's name and Bank's "Mail-Secret" password, leaving the lower-case
    // note.
    EXPECT_EQ(runCliInProcess({"search", repo, "mail", "--case-sensitive"}, Passphrase).out, "Notes\t4\tmail from bob about the bank \n");
    EXPECT_EQ(runCliInProcess({"search", repo, "bank", "--whole-words"}, Passphrase).out, "Bank\t0\tBank\nNotes\t4\tbank statement\n");
    EXPECT_EQ(runCliInProcess({"search", repo, "nowhere"}, Passphrase).out, "");
    // A missing search term is a usage error (1).
    EXPECT_EQ(runCliInProcess({"search", repo}, Passphrase).exitCode, 1);
    EXPECT_EQ(runCliInProcess({"search", repo, "x"}, "wrong\n").exitCode, 2);
}

TEST_F(ToolCommands, ExpiredListsEarliestFirst)
{
    createWith({{"Alpha", "--expires", "10/03/2025 09:00:00"},
                {"Bravo", "--expires", "01/02/2024"},
                {"Charlie"},
                {"Delta", "--expires", "10/03/2025 09:00:00"},
                {"Echo", "--expires", "01/01/2030 00:00:00"}});
    // Dates are day/month/year with an optional time. Results run earliest first, and an
    // application with no expiry, like Charlie, is never listed.
    CliRun run = runCliInProcess({"expired", repo, "--at", "10/03/2025 09:00:01"}, Passphrase);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Each date prints as it was stored, without a time for Bravo.
    EXPECT_EQ(run.out, "Bravo\t01/02/2024\nAlpha\t10/03/2025 09:00:00\nDelta\t10/03/2025 09:00:00\n");
    // An expiry equal to the --at time does not count as expired yet; one second later it does.
    EXPECT_EQ(runCliInProcess({"expired", repo, "--at", "10/03/2025 09:00:00"}, Passphrase).out, "Bravo\t01/02/2024\n");
    EXPECT_EQ(runCliInProcess({"expired", repo, "--at", "01/01/2020"}, Passphrase).out, "");
    // Without a date the current time counts.
    EXPECT_EQ(runCliInProcess({"expired", repo}, Passphrase).out.find("Echo"), std::string::npos);
}

TEST_F(ToolCommands, ExpiredRefusesADateThatIsNotOne)
{
    createWith({});
    // Refused: year-first order, a day the month lacks, month 13, hour 24, an hour without its
    // leading zero, and an empty value; each error names --at.
    for (const std::string at : {"2025-03-10", "31/02/2025", "10/13/2025", "10/03/2025 24:00:00", "10/03/2025 9:00:00", ""}) {
        const CliRun run = runCliInProcess({"expired", repo, "--at", at}, Passphrase);
        EXPECT_EQ(run.exitCode, 1) << at;
        EXPECT_NE(run.err.find("--at"), std::string::npos) << run.err;
    }
}

TEST_F(ToolCommands, StrengthReadsAPasswordGivenAsDashFromStandardInput)
{
    // Without a repository the password is the first line; with one, the line after the passphrase.
    EXPECT_EQ(runCliInProcess({"strength", "-"}, "qzxjvkqzxjvkqzxjvkqz\n").out, "97 1 0.9 1\n");
    createWith({});
    const CliRun run = runCliInProcess({"strength", "-", "--repository", repo}, Passphrase + "qzxjvkqzxjvkqzxjvkqz\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Reading the password from standard input gives the same figures as passing it as an
    // argument.
    EXPECT_EQ(run.out, runCliInProcess({"strength", "qzxjvkqzxjvkqzxjvkqz", "--repository", repo}, Passphrase).out);
    // With no line after the passphrase there is no password to read, a usage error (1).
    EXPECT_EQ(runCliInProcess({"strength", "-", "--repository", repo}, Passphrase).exitCode, 1);
}
