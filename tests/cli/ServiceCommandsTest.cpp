/*
 * Runs the command-line tool in process against a repository in a temporary folder and checks what
 * its service commands do: the cipher taken from settings or options, the backups and log written
 * on each change, PassKey files, exports and model import, group-tree editing, and the Italian
 * language. Each test gets a fresh installation whose settings file it may write before its first
 * command. Every command reads its passphrase line from the given standard input, "secret" by
 * default. Results are judged by exit codes, standard output and error, the log command's output,
 * and by loading the repository file directly with PasswordMap.
 */
#include "cli/CliRunner.h"
#include "repository/Encrypt.h"
#include "repository/EventLog.h"
#include "repository/PasswordMap.h"
#include "support/EnvironmentVariable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using kestrova::Cipher;
using kestrova::PasswordMap;
using kestrova::test::CliInstallation;
using kestrova::test::CliRun;
using kestrova::test::readFile;
using kestrova::test::runCliInProcess;
using kestrova::test::TempDir;
using kestrova::test::writeFile;

namespace {

// One installation of the tool (its settings and language) and a repository in a folder of
// its own; the passphrase is "secret".
class ServiceCommands : public testing::Test {
protected:
    // Its locations are passed to every run, so settings written with writeIni reach each later
    // command of the same test.
    CliInstallation installation;
    TempDir dir;
    // Declared after dir because members are initialised in declaration order, so the folder
    // exists when the path is built.
    std::string repo = dir.file("Family.kvf");

    // Tests pass a different input to try a wrong passphrase, an empty PassKey line or a
    // differently cased passphrase.
    CliRun cli(const std::vector<std::string>& arguments, const std::string& input = "secret\n")
    {
        return runCliInProcess(arguments, input, installation.locations);
    }
    // Only standard output is returned, so a log run that fails yields an empty string and the
    // later find checks then fail.
    std::string log() { return cli({"log", repo}).out; }
    // Most tests start here: a new repository holding one application, Mail, in group Email.
    // ASSERT_EQ inside this void helper returns from the helper only, not from the calling test.
    void createWithMail()
    {
        ASSERT_EQ(cli({"create", repo}).exitCode, 0);
        ASSERT_EQ(cli({"add", repo, "Mail", "--username", "bob", "--password", "pw", "--group", "Email"}).exitCode, 0);
    }
    size_t count(const std::string& text, const std::string& part)
    {
        size_t found = 0;
        // Restarts one past each hit, so overlapping hits count too: "aa" in "aaa" is found at 0
        // and at 1, giving 2.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++found;
        return found;
    }
};

}  // namespace

TEST_F(ServiceCommands, CipherComesFromTheSettingsUnlessGiven)
{
    // Settings lines end in CRLF; with this value the new file opens under Cipher::Aes, as the
    // direct load below shows.
    installation.writeIni("EncryptionType=1\r\n");
    ASSERT_EQ(cli({"create", repo}).exitCode, 0);
    EXPECT_TRUE(PasswordMap(repo, Cipher::Aes).load("secret").records("secret"));
    EXPECT_EQ(cli({"ls", repo}).exitCode, 0);
    // An explicit --cipher overrides the setting: opening the AES file as TripleDES fails with
    // exit code 2, the same code a wrong passphrase gives.
    EXPECT_EQ(cli({"--cipher", "tripledes", "ls", repo}).exitCode, 2);

    // The option also picks the cipher for create, here for a second file in the same folder.
    ASSERT_EQ(cli({"--cipher", "tripledes", "create", dir.file("des.kvf")}).exitCode, 0);
    EXPECT_TRUE(PasswordMap(dir.file("des.kvf"), Cipher::TripleDes).load("secret").records("secret"));
}

TEST_F(ServiceCommands, TheSealedFormIsChosenByNameOrSettingAndReadWhateverTheCipher)
{
    // With this setting, create writes the sealed XChaCha form, which recognises() detects from
    // the file's contents.
    installation.writeIni("EncryptionType=2\r\n");
    ASSERT_EQ(cli({"create", repo}).exitCode, 0);
    EXPECT_TRUE(kestrova::XChaChaForm::recognises(readFile(repo)));

    // A sealed file is read by its header, and a change keeps it sealed.
    EXPECT_EQ(cli({"--cipher", "tripledes", "ls", repo}).exitCode, 0);
    ASSERT_EQ(cli({"--cipher", "aes", "add", repo, "Mail", "--password", "pw"}).exitCode, 0);
    EXPECT_TRUE(kestrova::XChaChaForm::recognises(readFile(repo)));
    EXPECT_EQ(cli({"--cipher", "xchacha", "ls", repo}).out, "Mail\n");
    // The passphrase is case sensitive: "Secret" does not open a file made with "secret".
    EXPECT_EQ(cli({"ls", repo}, "Secret\n").exitCode, 2);

    // Named on the command line; a file of an older form is refused where the sealed one is asked.
    ASSERT_EQ(cli({"--cipher", "tripledes", "create", dir.file("des.kvf")}).exitCode, 0);
    // Asking for the sealed form on a TripleDES file fails with 2 rather than falling back to the
    // older form.
    EXPECT_EQ(cli({"--cipher", "xchacha", "ls", dir.file("des.kvf")}).exitCode, 2);
    // --other-cipher names the cipher of the second file; the sealed repository's Mail lands in
    // the TripleDES file, which keeps its older form.
    const CliRun merged = cli({"--cipher", "tripledes", "merge", dir.file("des.kvf"), repo, "--other-cipher", "xchacha"});
    EXPECT_EQ(merged.exitCode, 0) << merged.err;
    EXPECT_EQ(cli({"--cipher", "tripledes", "ls", dir.file("des.kvf")}).out, "Mail\n");
    EXPECT_FALSE(kestrova::XChaChaForm::recognises(readFile(dir.file("des.kvf"))));
}

TEST_F(ServiceCommands, ChangesAreBackedUpFirstAndLogged)
{
    const std::string backups = dir.file("backups");
    std::filesystem::create_directory(backups);
    // At most two backups are kept, written to the folder made above.
    installation.writeIni("NumBackups=2\r\nBackupPath=" + backups + "\r\n");
    createWithMail();
    ASSERT_EQ(cli({"set", repo, "Mail", "--password", "changed"}).exitCode, 0);
    ASSERT_EQ(cli({"add", repo, "Bank"}).exitCode, 0);
    ASSERT_EQ(cli({"rm", repo, "Bank"}).exitCode, 0);

    // Four changes after the creation, at most two copies kept (copies made within the same
    // second share a name); the newest copy holds the state before the last change.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(backups))
        names.push_back(entry.path().string());
    ASSERT_GE(names.size(), 1u);
    ASSERT_LE(names.size(), 2u);
    bool sawStateBeforeRemoval = false;
    for (const auto& name : names) {
        EXPECT_TRUE(std::filesystem::path(name).filename().string().starts_with("Backup Family_"));
        // No cipher setting is written, so each copy opens as TripleDES with the repository's own
        // passphrase.
        PasswordMap copy(name, Cipher::TripleDes);
        ASSERT_TRUE(copy.load("secret").records("secret"));
        // Bank exists only between its add and its rm, so only a copy taken before the rm can hold
        // it.
        sawStateBeforeRemoval |= copy.hasApplication("Bank");
    }
    EXPECT_TRUE(sawStateBeforeRemoval);

    const std::string text = log();
    // Log lines end in CRLF after a bracketed prefix; matching the closing bracket and line end
    // keeps the message from matching inside other text.
    EXPECT_EQ(count(text, "] Repository Saved.\r\n"), 4u) << text;
    EXPECT_EQ(count(text, "] Application Bank deleted\r\n"), 1u) << text;
    // The passphrase never appears in the log.
    EXPECT_EQ(text.find("secret"), std::string::npos);
    // The log sits beside the repository with the same stem and the .kvl extension.
    EXPECT_TRUE(std::filesystem::exists(dir.file("Family.kvl")));
}

TEST_F(ServiceCommands, WrongPassphraseIsRecordedInTheLog)
{
    createWithMail();
    // A wrong passphrase fails the open with exit code 2.
    const CliRun wrong = cli({"ls", repo}, "guess\n");
    EXPECT_EQ(wrong.exitCode, 2);
    // The TripleDES envelope's integrity check is what fails here.
    EXPECT_NE(wrong.err.find("Passphrase/PassKey doesn't match. Program Abort."), std::string::npos) << wrong.err;
    // The failed attempt is logged even though the repository could not be opened.
    EXPECT_NE(log().find("] * WARNING: Login-Failed attempt (first access) to access to this repository with wrong "
                         "passphrase\r\n"),
              std::string::npos);
}

TEST_F(ServiceCommands, PassKeysOpenByTheOrAndAndRules)
{
    createWithMail();
    const std::string orKey = dir.file("or.pkf");
    // --or makes a PassKey that opens the repository alone, while the passphrase alone keeps
    // working too.
    const CliRun made = cli({"passkey", repo, orKey, "--or"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_NE(made.out.find("Your PassKey file is generated in " + orKey), std::string::npos) << made.out;

    // OR: the PassKey alone (empty passphrase line) or the passphrase alone.
    EXPECT_EQ(cli({"--passkey", orKey, "ls", repo}, "\n").out, "Mail\n");
    EXPECT_EQ(cli({"ls", repo}).out, "Mail\n");

    // AND with a fresh identifier: the old PassKey stops matching, the new one needs the passphrase.
    const std::string andKey = dir.file("and.pkf");
    // --and needs PassKey and passphrase together; --invalidate gives a new identifier, so keys
    // made earlier stop matching.
    ASSERT_EQ(cli({"passkey", repo, andKey, "--and", "--invalidate"}).exitCode, 0);
    EXPECT_EQ(cli({"--passkey", andKey, "ls", repo}, "secret\n").out, "Mail\n");
    EXPECT_EQ(cli({"--passkey", andKey, "ls", repo}, "\n").exitCode, 2);
    // Once the AND rule is set, the passphrase alone no longer opens the file.
    EXPECT_EQ(cli({"ls", repo}).exitCode, 2);
    const CliRun old = cli({"--passkey", orKey, "ls", repo}, "secret\n");
    EXPECT_EQ(old.exitCode, 2);
    // The outdated key gets its own message, told apart from a wrong passphrase.
    EXPECT_NE(old.err.find("PassKey doesn't match. Program Abort."), std::string::npos) << old.err;

    // A PassKey path that does not exist fails with 3, the code these tests also see for
    // unreadable or unwritable files.
    EXPECT_EQ(cli({"--passkey", dir.file("absent.pkf"), "ls", repo}).exitCode, 3);
    // --and and --or together are a usage error, exit code 1.
    EXPECT_EQ(cli({"passkey", repo, dir.file("x.pkf"), "--and", "--or"}).exitCode, 1);
}

TEST_F(ServiceCommands, ExportsAndModelImport)
{
    createWithMail();
    // The note holds a comma, so the CSV export shows how such a field is written.
    ASSERT_EQ(cli({"add", repo, "Bank", "--note", "a, b"}).exitCode, 0);

    ASSERT_EQ(cli({"export", repo, "--format", "csv", dir.file("out.csv")}).exitCode, 0);
    // Rows come sorted by name. The comma in Bank's note is written unquoted, so that row splits
    // into eight fields against Mail's seven.
    EXPECT_EQ(readFile(dir.file("out.csv")), "Bank,,,a, b,,,\nMail,bob,pw,,,,\n");
    ASSERT_EQ(cli({"export", repo, "--format", "xml", dir.file("out.xml")}).exitCode, 0);
    EXPECT_TRUE(readFile(dir.file("out.xml")).starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><_REPOSITORY>"));
    ASSERT_EQ(cli({"export", repo, "--format", "model", dir.file("model.txt")}).exitCode, 0);
    std::string model = readFile(dir.file("model.txt"));
    // The model export leaves the passphrase out.
    EXPECT_EQ(model.find("secret"), std::string::npos);
    // An unknown format is a usage error (1); a target folder that does not exist fails with 3.
    EXPECT_EQ(cli({"export", repo, "--format", "pdf", dir.file("x")}).exitCode, 1);
    EXPECT_EQ(cli({"export", repo, "--format", "csv", dir.file("no/folder/x.csv")}).exitCode, 3);

    // Renaming an application in the model and importing it renames it in the repository.
    const size_t at = model.find("Application:Bank");
    ASSERT_NE(at, std::string::npos);
    // 16 is the length of "Application:Bank" (12 plus 4), so the whole entry is replaced and only
    // its name changes.
    model.replace(at, 16, "Application:Savings");
    writeFile(dir.file("edited.txt"), model);
    ASSERT_EQ(cli({"import", repo, dir.file("edited.txt")}).exitCode, 0);
    EXPECT_EQ(cli({"ls", repo}).out, "Mail\nSavings\n");

    writeFile(dir.file("bad.txt"), "no application list here");
    // A file with no application list fails with 3 and leaves the list as it was.
    EXPECT_EQ(cli({"import", repo, dir.file("bad.txt")}).exitCode, 3);
    EXPECT_EQ(cli({"ls", repo}).out, "Mail\nSavings\n");

    // A tree line without its image field would leave a repository that takes no new names: the
    // import is refused with one line and the repository file stays as it was.
    writeFile(dir.file("orphan.txt"), model + "Orphan\r\n");
    const std::string saved = readFile(repo);
    const CliRun refused = cli({"import", repo, dir.file("orphan.txt")});
    EXPECT_EQ(refused.exitCode, 3);
    // Standard error holds exactly one line feed, so the refusal is a single message, and it names
    // the file.
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_NE(refused.err.find(dir.file("orphan.txt")), std::string::npos) << refused.err;
    EXPECT_EQ(readFile(repo), saved);
    // The repository still takes new names after the refused import.
    EXPECT_EQ(cli({"add", repo, "Shop"}).exitCode, 0);
    EXPECT_EQ(cli({"ls", repo}).out, "Mail\nSavings\nShop\n");

    const std::string text = log();
    // Export and import messages are logged with full paths.
    EXPECT_NE(text.find("] Repository successfully exported in " + dir.file("out.csv") + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("] " + dir.file("edited.txt") + " was successfully imported in " + repo + ".\r\n"),
              std::string::npos)
        << text;
}

TEST_F(ServiceCommands, TreeCommandsMoveAndDeleteGroups)
{
    createWithMail();
    // Network is among the groups a new repository starts with; after the move Mail's line sits
    // under it, indented by one tab.
    ASSERT_EQ(cli({"tree-move", repo, "Mail", "Network"}).exitCode, 0);
    EXPECT_NE(cli({"tree", repo}).out.find("Network<_IMAGE/>47<_TREE_TYPE/>1\r\n\tMail<_IMAGE/>2<_TREE_TYPE/>2\r\n"),
              std::string::npos);
    // Groups move too: Network, with Mail inside, goes under Personal.
    ASSERT_EQ(cli({"tree-move", repo, "Network", "Personal"}).exitCode, 0);
    // Deleting Personal also removes Network inside it, but Mail survives and reappears at the top
    // level, at the end of the tree.
    ASSERT_EQ(cli({"tree-delete", repo, "Personal"}).exitCode, 0);
    std::string tree = cli({"tree", repo}).out;
    EXPECT_EQ(tree.find("Personal"), std::string::npos);
    EXPECT_EQ(tree.find("Network"), std::string::npos);
    EXPECT_TRUE(tree.ends_with("Instant Messengers<_IMAGE/>53<_TREE_TYPE/>1\r\nMail<_IMAGE/>2<_TREE_TYPE/>2\r\n")) << tree;

    ASSERT_EQ(cli({"tree-move", repo, "Mail", "Email"}).exitCode, 0);
    // --root moves Mail out of Email back to the top level.
    ASSERT_EQ(cli({"tree-move", repo, "Mail", "--root"}).exitCode, 0);
    EXPECT_TRUE(cli({"tree", repo}).out.ends_with("Mail<_IMAGE/>2<_TREE_TYPE/>2\r\n"));

    // tree-delete refuses applications; tree errors end with exit code 4 and a message on standard
    // error.
    const CliRun appDelete = cli({"tree-delete", repo, "Mail"});
    EXPECT_EQ(appDelete.exitCode, 4);
    EXPECT_NE(appDelete.err.find("Delete applications from main window."), std::string::npos);
    const CliRun noTarget = cli({"tree-move", repo, "Mail", "Nowhere"});
    EXPECT_EQ(noTarget.exitCode, 4);
    EXPECT_NE(noTarget.err.find("Group item not found."), std::string::npos);
    EXPECT_EQ(cli({"tree-delete", repo, "Nowhere"}).exitCode, 4);
    // A target group and --root together are a usage error (1).
    EXPECT_EQ(cli({"tree-move", repo, "Mail", "Email", "--root"}).exitCode, 1);
    // None of the failed tree commands removed Mail.
    EXPECT_EQ(cli({"ls", repo}).out, "Mail\n");
}

TEST_F(ServiceCommands, MarkerLibraryBesideTheProgramMakesItItalian)
{
    // Copying the Italian library into the program folder is enough to switch the language: group
    // names, log messages and errors.
    std::filesystem::copy_file(std::string(KESTROVA_LANG_DIR) + "/libKestrovaDoziITA.so",
                               installation.locations.programFolder + "/libKestrovaDoziITA.so");
    ASSERT_EQ(cli({"create", repo}).exitCode, 0);
    EXPECT_TRUE(cli({"tree", repo}).out.starts_with("Internet<_IMAGE/>32<_TREE_TYPE/>\nEmail<_IMAGE/>3<_TREE_TYPE/>\n"
                                                    "Rete<_IMAGE/>47<_TREE_TYPE/>\nCarte di credito<_IMAGE/>49"));
    EXPECT_NE(log().find("] Repository salvato.\r\n"), std::string::npos);
    // The Italian passphrase error still contains the word Passphrase.
    EXPECT_NE(cli({"ls", repo}, "wrong\n").err.find("Passphrase"), std::string::npos);
}

TEST_F(ServiceCommands, AnItalianLocaleMakesItItalianWithoutTheMarker)
{
    // LC_ALL and LC_MESSAGES are cleared because POSIX gives them precedence over LANG, so LANG
    // alone chooses Italian here.
    const kestrova::test::EnvironmentVariable all("LC_ALL", std::nullopt);
    const kestrova::test::EnvironmentVariable messages("LC_MESSAGES", std::nullopt);
    const kestrova::test::EnvironmentVariable language("LANG", std::string("it_IT.UTF-8"));
    ASSERT_EQ(cli({"create", repo}).exitCode, 0);
    EXPECT_TRUE(cli({"tree", repo}).out.starts_with("Internet<_IMAGE/>32<_TREE_TYPE/>\nEmail<_IMAGE/>3<_TREE_TYPE/>\n"
                                                    "Rete<_IMAGE/>47"));
    EXPECT_NE(log().find("] Repository salvato.\r\n"), std::string::npos);
}
