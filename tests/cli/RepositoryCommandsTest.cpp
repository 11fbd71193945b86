/*
 * Drives the repository commands of kestrova-cli (create, add, set, show, ls, find-url, tree, rm,
 * favourites) through runCliInProcess, with the passphrase line on standard input and the shared
 * isolated settings locations. The parametrised tests run once for "tripledes" and once for "aes";
 * the fixture's cli() puts "--cipher" and the parameter in front of each command. Some tests build
 * a repository directly with PasswordMap and read it through the command line, others open the
 * command line's file with PasswordMap, so both sides must agree on the file. The error test ties
 * each failure to an exit code, and the last tests start the built program through a shell.
 */
#include "cli/CliRunner.h"
#include "repository/Encrypt.h"
#include "repository/PasswordMap.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

using kestrova::Cipher;
using kestrova::PasswordMap;
using kestrova::test::CliRun;
using kestrova::test::runCliInProcess;
using kestrova::test::TempDir;

namespace {

// Ends in a newline because the passphrase is read as one line from standard input; direct
// PasswordMap calls use the same text without it.
const std::string Passphrase = "correct horse\n";

class RepositoryCommands : public testing::TestWithParam<std::string> {
protected:
    TempDir dir;
    std::string repo = dir.file("repo.kvf");

    CliRun cli(std::vector<std::string> arguments, const std::string& input = Passphrase)
    {
        arguments.insert(arguments.begin(), {"--cipher", GetParam()});
        return runCliInProcess(arguments, input);
    }
    // Any parameter other than "aes" maps to TripleDes.
    Cipher type() const { return GetParam() == "aes" ? Cipher::Aes : Cipher::TripleDes; }
};

}  // namespace

TEST_P(RepositoryCommands, CreateAddShowListAndFind)
{
    ASSERT_EQ(cli({"create", repo}).exitCode, 0);
    EXPECT_EQ(cli({"ls", repo}).out, "");
    // The note holds a newline, which show prints as is, so the note spans two lines of the
    // output.
    ASSERT_EQ(cli({"add", repo, "Mail", "--username", "bob", "--password", "pw1", "--note", "two\nlines", "--url",
                   "https://mail.example.com/login", "--expires", "01/02/2030 10:00:00", "--extra", "pin 1234"})
                  .exitCode,
              0);
    ASSERT_EQ(cli({"add", repo, "Bank", "--url", "https://bank.example.com"}).exitCode, 0);

    EXPECT_EQ(cli({"ls", repo}).out, "Bank\nMail\n");
    EXPECT_EQ(cli({"show", repo, "Mail"}).out, "Name: Mail\nUsername: bob\nPassword: pw1\nNote: two\nlines\n"
                                               "URL: https://mail.example.com/login\n"
                                               "Expiration: 01/02/2030 10:00:00\nExtra: pin 1234\n");
    // find-url prints four lines: name, username, password and extra.
    EXPECT_EQ(cli({"find-url", repo, "mail.example"}).out, "Mail\nbob\npw1\npin 1234\n");
    // Mail's URL also contains "example.com", yet only one match is printed, here Bank, whose
    // empty username, password and extra give three empty lines.
    EXPECT_EQ(cli({"find-url", repo, "example.com"}).out, "Bank\n\n\n\n");
    // With no match, all four lines are empty.
    EXPECT_EQ(cli({"find-url", repo, "nowhere"}).out, "\n\n\n\n");

    // The file is really in the chosen cipher.
    PasswordMap map(repo, type());
    // load and then records must both succeed with the passphrase, without its newline.
    EXPECT_TRUE(map.load("correct horse").records("correct horse"));
    EXPECT_EQ(map.entryCount(), 2);
}

TEST_P(RepositoryCommands, ListOfManyNamesComesWholeInNameOrder)
{
    // Far more names than one block of output holds, added out of order.
    PasswordMap map(repo, type());
    map.setPassphrase("correct horse");
    std::vector<std::string> names;
    // Names are added from 4999 down to 0, so insertion order differs from name order; std::sort
    // orders them by bytes, e.g. "Application 10 ..." before "Application 2 ...", and ls must
    // print them in that same order.
    for (int i = 4999; i >= 0; --i) {
        names.push_back("Application " + std::to_string(i) + " of a long list");
        map.addApplication(names.back(), {"user", "pw", "", "", "", ""});
    }
    ASSERT_TRUE(map.save());
    std::sort(names.begin(), names.end());
    std::string expected;
    for (const std::string& name : names)
        expected += name + "\n";

    const CliRun run = cli({"ls", repo});
    EXPECT_EQ(run.exitCode, 0);
    // The size check reports the lengths on failure; the full comparison goes through EXPECT_TRUE
    // so a failure does not print 5000 lines twice.
    EXPECT_EQ(run.out.size(), expected.size());
    EXPECT_TRUE(run.out == expected);
}

TEST_P(RepositoryCommands, NewRepositoryHasTheDefaultGroupsAndAddsGoIntoTheTree)
{
    ASSERT_EQ(cli({"create", repo}).exitCode, 0);
    // A new repository holds seven default groups, each with an empty type and a plain newline.
    EXPECT_EQ(cli({"tree", repo}).out, "Internet<_IMAGE/>32<_TREE_TYPE/>\nEmail<_IMAGE/>3<_TREE_TYPE/>\n"
                                       "Network<_IMAGE/>47<_TREE_TYPE/>\nCredit Cards<_IMAGE/>49<_TREE_TYPE/>\n"
                                       "Remote Banking<_IMAGE/>51<_TREE_TYPE/>\n"
                                       "Instant Messengers<_IMAGE/>53<_TREE_TYPE/>\nPersonal<_IMAGE/>22<_TREE_TYPE/>\n");
    ASSERT_EQ(cli({"add", repo, "Mail", "--group", "Email"}).exitCode, 0);
    // set on an unknown name creates it; with no --group it ends up as the last, unindented line
    // after Personal.
    ASSERT_EQ(cli({"set", repo, "Loose"}).exitCode, 0);
    const std::string tree = cli({"tree", repo}).out;
    // Once the tree is rewritten, lines end in CRLF, Email gets type 1 and Mail sits tab-indented
    // under it with type 2.
    EXPECT_NE(tree.find("Email<_IMAGE/>3<_TREE_TYPE/>1\r\n\tMail<_IMAGE/>2<_TREE_TYPE/>2\r\nNetwork"), std::string::npos)
        << tree;
    EXPECT_TRUE(tree.ends_with("Personal<_IMAGE/>22<_TREE_TYPE/>1\r\nLoose<_IMAGE/>2<_TREE_TYPE/>2\r\n")) << tree;

    // Overwriting with set does not place the application a second time.
    ASSERT_EQ(cli({"set", repo, "Mail", "--password", "new"}).exitCode, 0);
    // The tree must be unchanged byte for byte.
    EXPECT_EQ(cli({"tree", repo}).out, tree);
    EXPECT_EQ(cli({"show", repo, "Mail"}).out.find("Password: new\n") != std::string::npos, true);

    // An unknown group is exit 4, and Other is not added.
    CliRun missingGroup = cli({"add", repo, "Other", "--group", "No Such Group"});
    EXPECT_EQ(missingGroup.exitCode, 4);
    EXPECT_EQ(cli({"ls", repo}).out, "Loose\nMail\n");
}

TEST_P(RepositoryCommands, RemoveTakesTheApplicationOutOfFavouritesAndTree)
{
    PasswordMap map(repo, type());
    map.setPassphrase("correct horse");
    map.addApplication("Mail", {});
    map.addApplication("Bank", {});
    // Mail is listed twice; after rm no Mail is left among the favourites.
    map.setFavourites({"Mail", "Bank", "Mail"});
    map.setTreeText("Email<_IMAGE/>3<_TREE_TYPE/>1\r\n\tMail<_IMAGE/>2<_TREE_TYPE/>2\r\n"
                    "Bank<_IMAGE/>2<_TREE_TYPE/>2\r\n");
    ASSERT_TRUE(map.save());

    ASSERT_EQ(cli({"rm", repo, "Mail"}).exitCode, 0);
    EXPECT_EQ(cli({"ls", repo}).out, "Bank\n");
    EXPECT_EQ(cli({"favourites", repo}).out, "Bank\n");
    // The Email group stays, with type 1, though it now holds nothing.
    EXPECT_EQ(cli({"tree", repo}).out, "Email<_IMAGE/>3<_TREE_TYPE/>1\r\nBank<_IMAGE/>2<_TREE_TYPE/>2\r\n");
}

TEST_P(RepositoryCommands, ErrorsHaveTheirExitCodesAndNeverShowThePassphrase)
{
    ASSERT_EQ(cli({"create", repo}).exitCode, 0);
    ASSERT_EQ(cli({"add", repo, "Mail"}).exitCode, 0);
    const std::string other = GetParam() == "aes" ? "tripledes" : "aes";
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        int exitCode;
    };
    // These cases pass --cipher themselves and skip cli() because some use the other cipher, an
    // unknown one or no arguments at all. Exit 2: wrong passphrase or cipher; 4: duplicate or
    // unknown name; 3: existing, absent or folder-less file; 1: missing name, unknown option,
    // option without value, unknown cipher or command, empty arguments.
    const std::vector<Case> cases{
        {{"--cipher", GetParam(), "ls", repo}, "wrong horse\n", 2},
        {{"--cipher", other, "ls", repo}, Passphrase, 2},
        {{"--cipher", GetParam(), "add", repo, "Mail"}, Passphrase, 4},
        {{"--cipher", GetParam(), "show", repo, "Nobody"}, Passphrase, 4},
        {{"--cipher", GetParam(), "rm", repo, "Nobody"}, Passphrase, 4},
        {{"--cipher", GetParam(), "create", repo}, Passphrase, 3},
        {{"--cipher", GetParam(), "ls", dir.file("absent.kvf")}, Passphrase, 3},
        {{"--cipher", GetParam(), "add", dir.path() + "/no/folder.kvf", "X"}, Passphrase, 3},
        {{"--cipher", GetParam(), "show", repo}, Passphrase, 1},
        {{"--cipher", GetParam(), "add", repo, "X", "--colour", "red"}, Passphrase, 1},
        {{"--cipher", GetParam(), "add", repo, "X", "--url"}, Passphrase, 1},
        {{"--cipher", "rot13", "ls", repo}, Passphrase, 1},
        {{"--cipher", GetParam(), "frobnicate", repo}, Passphrase, 1},
        {{}, Passphrase, 1},
    };
    for (const Case& c : cases) {
        CliRun run = runCliInProcess(c.arguments, c.input);
        std::string described;
        for (const auto& word : c.arguments)
            described += word + " ";
        EXPECT_EQ(run.exitCode, c.exitCode) << described << "\n" << run.err;
        EXPECT_FALSE(run.err.empty()) << described;
        // "horse" matches both "correct horse" and "wrong horse", so neither passphrase may appear
        // on either stream.
        EXPECT_EQ(run.err.find("horse"), std::string::npos) << described;
        EXPECT_EQ(run.out.find("horse"), std::string::npos) << described;
    }
    // After all the failed runs the repository still holds only Mail.
    EXPECT_EQ(cli({"ls", repo}).out, "Mail\n");
}

TEST_P(RepositoryCommands, CreateRefusesAnEmptyPassphrase)
{
    // Such a repository could never be opened again, so it is not made.
    for (const std::string& input : {"\n", "\r\n", ""}) {
        const CliRun run = cli({"create", repo}, input);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("the passphrase is empty"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(repo));
    }
}

TEST_P(RepositoryCommands, PasswordsGivenAsDashAreReadFromTheLinesAfterThePassphrase)
{
    ASSERT_EQ(cli({"create", repo}).exitCode, 0);
    // The lines after the passphrase are taken in the order of the "-" options: first the
    // password, then the extra; the CRLF is dropped and inner spaces are kept.
    ASSERT_EQ(cli({"add", repo, "Mail", "--password", "-", "--extra", "-"}, Passphrase + "pw one\r\npin 12 34\n").exitCode, 0);
    EXPECT_EQ(cli({"show", repo, "Mail"}).out,
              "Name: Mail\nUsername: \nPassword: pw one\nNote: \nURL: \nExpiration: \nExtra: pin 12 34\n");

    // The password given by the earlier add comes out empty after this set, which names no
    // --password.
    ASSERT_EQ(cli({"set", repo, "Mail", "--username", "bob", "--extra", "-"}, Passphrase + "pin 56\n").exitCode, 0);
    EXPECT_EQ(cli({"show", repo, "Mail"}).out,
              "Name: Mail\nUsername: bob\nPassword: \nNote: \nURL: \nExpiration: \nExtra: pin 56\n");

    // An empty line is an empty password; an input that ends before the line changes nothing.
    ASSERT_EQ(cli({"set", repo, "Empty", "--password", "-"}, Passphrase + "\n").exitCode, 0);
    // The input ends after the passphrase, so Bank is refused with exit 1 and not added, as the ls
    // below shows.
    const CliRun missing = cli({"add", repo, "Bank", "--password", "-"}, Passphrase);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(cli({"ls", repo}).out, "Empty\nMail\n");
}

INSTANTIATE_TEST_SUITE_P(BothCiphers, RepositoryCommands, testing::Values("tripledes", "aes"));

// The installed program itself: passphrase on standard input, default cipher TripleDES.
TEST(KestrovaCliProgram, RunsFromTheShellWithThePassphraseOnStandardInput)
{
    TempDir dir;
    const std::string cli = std::string(KESTROVA_BIN_DIR) + "/kestrova-cli";
    const std::string repo = dir.file("shell.kvf");
    int status = -1;
    // The real program accepts a passphrase line ending in CRLF; the later runs use LF.
    kestrova::test::runCommand(cli + " create '" + repo + "'", "s3cret\r\n", status);
    ASSERT_EQ(status, 0);
    kestrova::test::runCommand(cli + " add '" + repo + "' Mail --password pw", "s3cret\n", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(kestrova::test::runCommand(cli + " ls '" + repo + "'", "s3cret\n", status), "Mail\n");
    EXPECT_EQ(status, 0);
    // Standard error is thrown away; a wrong passphrase gives exit 2.
    kestrova::test::runCommand(cli + " ls '" + repo + "' 2>/dev/null", "wrong\n", status);
    EXPECT_EQ(status, 2);

    // No --cipher was given, yet the file opens as TripleDes.
    PasswordMap map(repo, Cipher::TripleDes);
    EXPECT_TRUE(map.load("s3cret").records("s3cret"));

    const std::string usage = kestrova::test::runCommand(cli + " --help", "", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(usage.find("usage: kestrova-cli"), std::string::npos);
}

TEST(KestrovaCliProgram, AnswersHelpAndVersionWithoutADisplay)
{
    // env -u removes the display variables; with 2>&1 the output must be exactly one version line,
    // so nothing else may go to standard error.
    const std::string cli = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE '" + std::string(KESTROVA_BIN_DIR) +
                            "/kestrova-cli'";
    int status = -1;
    const std::string version = kestrova::test::runCommand(cli + " --version 2>&1", "", status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::regex_match(version, std::regex("kestrova-cli [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version;
    const std::string usage = kestrova::test::runCommand(cli + " --help 2>&1", "", status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(usage.starts_with("usage: kestrova-cli")) << usage;
    EXPECT_NE(usage.find("--version"), std::string::npos);
}

// The window program answers the same two options on standard output before it looks for a
// display, instead of taking them for a repository name.
TEST(KestrovaWindowProgram, AnswersHelpAndVersionWithoutADisplay)
{
#ifndef KESTROVA_WINDOW_PROGRAM
    // GTEST_SKIP returns from the test, so nothing below runs when the window program is not
    // built.
    GTEST_SKIP() << "the window program is not built";
#endif
    const std::string program = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                std::string(KESTROVA_BIN_DIR) + "/kestrova'";
    int status = -1;
    const std::string version = kestrova::test::runCommand(program + " --version 2>&1", "", status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::regex_match(version, std::regex("kestrova [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version;
    const std::string usage = kestrova::test::runCommand(program + " --help 2>&1", "", status);
    EXPECT_EQ(status, 0);
    // The first line must be exactly this text, newline included.
    EXPECT_TRUE(usage.starts_with("usage: kestrova [REPOSITORY]\n")) << usage;
    EXPECT_NE(usage.find("--version"), std::string::npos);
}
