// kestrova-cli merge: another copy of a repository (a sync engine's conflict copy) folded into it.
#include "cli/CliRunner.h"
#include "repository/PasswordMap.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

using kestrova::Cipher;
using kestrova::PasswordMap;
using kestrova::test::CliInstallation;
using kestrova::test::CliRun;
using kestrova::test::readFile;
using kestrova::test::runCliInProcess;
using kestrova::test::TempDir;

namespace {

// The name the conflict copy of `name` gets today.
std::string conflictCopyOfToday(const std::string& name)
{
    // The date comes from the clock at the moment of the call, so the name matches the one the
    // merge gives only when both fall on the same local day; the test calls this just before
    // merging.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char date[16];
    // %d and %m are zero-padded to two digits and %Y gives four here, so the date is ten
    // characters plus the terminator, within the 16-byte buffer, and "Mail" becomes "Mail
    // (conflict dd/mm/yyyy)".
    std::strftime(date, sizeof date, "%d/%m/%Y", &local);
    return name + " (conflict " + date + ")";
}

// A repository and a copy of it made by a sync engine (same identifier, same passphrase
// "secret"), both changed since: the repository's Mail and the copy's Mail differ, the copy has
// a new Shop in its Email group.
class MergeCommand : public testing::TestWithParam<std::string> {
protected:
    // Each test gets empty program and configuration folders of its own, so the backup settings
    // written in one test reach no other, and every run here passes these locations instead of the
    // shared isolatedLocations().
    CliInstallation installation;
    TempDir dir;
    std::string repo = dir.file("Family.kvf");
    std::string copy = dir.file("Family (sync conflict).kvf");

    // Arguments are taken by value so the cipher option can be put in front; the default input is
    // the line "secret\n", the passphrase of both files.
    CliRun cli(std::vector<std::string> arguments, const std::string& input = "secret\n")
    {
        // The option goes before the command word, e.g. {"ls", repo} becomes {"--cipher", "aes",
        // "ls", repo}.
        arguments.insert(arguments.begin(), {"--cipher", GetParam()});
        return runCliInProcess(arguments, input, installation.locations);
    }
    // The copy is taken after Mail and Bank exist and before either side changes, so both files
    // share that content; then each side sets a different Mail password and only the copy gains
    // Shop in Email.
    void makeDivergedCopies()
    {
        ASSERT_EQ(cli({"create", repo}).exitCode, 0);
        ASSERT_EQ(cli({"add", repo, "Mail", "--password", "base", "--group", "Email"}).exitCode, 0);
        ASSERT_EQ(cli({"add", repo, "Bank", "--password", "bank"}).exitCode, 0);
        std::filesystem::copy_file(repo, copy);
        ASSERT_EQ(cli({"set", repo, "Mail", "--password", "mine"}).exitCode, 0);
        ASSERT_EQ(cli({"set", copy, "Mail", "--password", "theirs"}).exitCode, 0);
        ASSERT_EQ(cli({"add", copy, "Shop", "--password", "shop", "--group", "Email"}).exitCode, 0);
    }
    // 10 is the length of "Password: ", e.g. for "...Password: mine\nNote..." the substring runs
    // from after the label to the newline and gives "mine"; "(none)" is returned when the output
    // has no such line, as when show fails.
    std::string password(const std::string& path, const std::string& name)
    {
        const std::string shown = cli({"show", path, name}).out;
        const size_t at = shown.find("Password: ");
        return at == std::string::npos ? "(none)" : shown.substr(at + 10, shown.find('\n', at) - at - 10);
    }
};

}  // namespace

TEST_P(MergeCommand, FoldsTheOtherCopyInWithAConflictPairAndSaysWhatItDid)
{
    const std::string backups = dir.file("backups");
    std::filesystem::create_directory(backups);
    // writeIni adds the [Options] header; backups go to a folder of the test's own so they can be
    // opened and checked below.
    installation.writeIni("NumBackups=5\r\nBackupPath=" + backups + "\r\n");
    makeDivergedCopies();
    const std::string copyBytes = readFile(copy);
    const std::string conflict = conflictCopyOfToday("Mail");

    // The summary line names the conflict copy at its end, and a second line names it once more.
    const CliRun merged = cli({"merge", repo, copy});
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    EXPECT_EQ(merged.out, "Merged: 1 added, 0 changed, 0 removed; group tree merged; conflict: " + conflict +
                              "\nconflict: " + conflict + "\n");

    // ls prints names in order; the conflict name is "Mail" followed by more text, so it comes
    // right after Mail and before Shop.
    EXPECT_EQ(cli({"ls", repo}).out, "Bank\nMail\n" + conflict + "\nShop\n");
    // The repository keeps its own Mail value, and the other copy's differing Mail is kept under
    // the conflict name.
    EXPECT_EQ(password(repo, "Mail"), "mine");
    EXPECT_EQ(password(repo, conflict), "theirs");
    EXPECT_EQ(password(repo, "Shop"), "shop");
    // Group lines carry type 1 and their members follow tab-indented with type 2, lines ending in
    // CRLF; the conflict copy is placed in Email right after Mail, and Shop arrives from the other
    // copy.
    EXPECT_NE(cli({"tree", repo}).out.find("Email<_IMAGE/>3<_TREE_TYPE/>1\r\n\tMail<_IMAGE/>2<_TREE_TYPE/>2\r\n\t" +
                                           conflict + "<_IMAGE/>2<_TREE_TYPE/>2\r\n\tShop<_IMAGE/>2<_TREE_TYPE/>2\r\n"),
              std::string::npos)
        << cli({"tree", repo}).out;
    EXPECT_NE(cli({"log", repo}).out.find("] Merged: 1 added, 0 changed, 0 removed; group tree merged; conflict: " +
                                          conflict + "\r\n"),
              std::string::npos);
    // The other copy is only read; the change was backed up first.
    EXPECT_EQ(readFile(copy), copyBytes);
    // Each file in the backup folder must open with the fixture's cipher and passphrase; at least
    // one must hold Mail without Shop, which is the state just before the merge.
    bool backupBeforeMerge = false;
    for (const auto& entry : std::filesystem::directory_iterator(backups)) {
        PasswordMap backup(entry.path().string(), GetParam() == "aes" ? Cipher::Aes : Cipher::TripleDes);
        ASSERT_TRUE(backup.load("secret").records("secret"));
        backupBeforeMerge |= backup.hasApplication("Mail") && !backup.hasApplication("Shop");
    }
    EXPECT_TRUE(backupBeforeMerge);

    // The same copy again brings nothing new: no second conflict copy, no write.
    const std::string mergedBytes = readFile(repo);
    // Merging the same copy again finds nothing new: the repository bytes stay the same, so
    // nothing was saved.
    const CliRun again = cli({"merge", repo, copy});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out, "Nothing to merge\n");
    EXPECT_EQ(readFile(repo), mergedBytes);
}

TEST_P(MergeCommand, OtherCopyThatDoesNotOpenChangesNothing)
{
    makeDivergedCopies();
    const std::string repoBytes = readFile(repo);
    // The cipher this run does not use, to open the copy with the wrong one.
    const std::string other = GetParam() == "aes" ? "tripledes" : "aes";
    // The stranger file has the passphrase "other secret", so it does not open with "secret".
    ASSERT_EQ(runCliInProcess({"--cipher", GetParam(), "create", dir.file("stranger.kvf")}, "other secret\n",
                              installation.locations)
                  .exitCode,
              0);
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    // Exit 2 when the other file does not open with the given passphrase, cipher or key; 3 when a
    // named file does not exist; 1 for an unknown cipher name or a missing OTHER argument.
    const std::vector<Case> cases{
        {{"merge", repo, dir.file("stranger.kvf")}, 2},
        {{"merge", repo, copy, "--other-cipher", other}, 2},
        {{"merge", repo, dir.file("absent.kvf")}, 3},
        {{"merge", repo, copy, "--other-passkey", dir.file("absent.pkf")}, 3},
        {{"merge", repo, copy, "--other-cipher", "rot13"}, 1},
        {{"merge", repo}, 1},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.arguments);
        SCOPED_TRACE(c.arguments.back());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_FALSE(run.err.empty());
        // The search text "secret" also matches "other secret", so the error output must show
        // neither passphrase.
        EXPECT_EQ(run.err.find("secret"), std::string::npos);
        EXPECT_EQ(readFile(repo), repoBytes);
    }
    const CliRun wrong = cli({"merge", repo, dir.file("stranger.kvf")});
    // The message ends with the other file's path, a closing parenthesis and "; nothing was
    // merged".
    EXPECT_NE(wrong.err.find(dir.file("stranger.kvf") + "); nothing was merged"), std::string::npos) << wrong.err;
}

INSTANTIATE_TEST_SUITE_P(BothCiphers, MergeCommand, testing::Values("tripledes", "aes"));

// The two files here use different ciphers on purpose, so this test is not run once per cipher.
TEST(MergeCommandKeys, OtherCopyOpensWithItsOwnCipherAndPassKey)
{
    CliInstallation installation;
    TempDir dir;
    const std::string repo = dir.file("home.kvf"), other = dir.file("laptop.kvf"), key = dir.file("laptop.pkf");
    auto cli = [&](const std::vector<std::string>& arguments, const std::string& input) {
        return runCliInProcess(arguments, input, installation.locations);
    };
    ASSERT_EQ(cli({"--cipher", "tripledes", "create", repo}, "home\n").exitCode, 0);
    ASSERT_EQ(cli({"--cipher", "aes", "create", other}, "laptop\n").exitCode, 0);
    ASSERT_EQ(cli({"--cipher", "aes", "add", other, "Laptop", "--password", "lp"}, "laptop\n").exitCode, 0);
    // Adds a PassKey file for the other copy; from then on, merging without --other-passkey fails
    // with exit 2, as checked next.
    ASSERT_EQ(cli({"--cipher", "aes", "passkey", other, key, "--or"}, "laptop\n").exitCode, 0);

    // Without the other copy's key its passphrase does not match; with it, the copy opens.
    EXPECT_EQ(cli({"--cipher", "tripledes", "merge", repo, other, "--other-cipher", "aes"}, "home\n").exitCode, 2);
    const CliRun merged =
        cli({"--cipher", "tripledes", "merge", repo, other, "--other-cipher", "aes", "--other-passkey", key}, "home\n");
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    // The repository had no Laptop, so nothing conflicts and no conflict part is printed.
    EXPECT_EQ(merged.out, "Merged: 1 added, 0 changed, 0 removed; group tree merged\n");
    EXPECT_EQ(cli({"--cipher", "tripledes", "ls", repo}, "home\n").out, "Laptop\n");
    // The repository keeps its own passphrase and cipher.
    EXPECT_TRUE(PasswordMap(repo, Cipher::TripleDes).load("home").records("home"));

    // --help needs no passphrase input and lists merge with its two options.
    const CliRun help = cli({"--help"}, "");
    EXPECT_NE(help.out.find("  merge REPO OTHER [--other-passkey FILE.pkf] [--other-cipher xchacha|aes|tripledes]\n"),
              std::string::npos)
        << help.out;
}
