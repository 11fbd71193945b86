// What kestrova-cli reads whole (repositories, PassKey files, text models) must be a regular file
// of a sensible size: a folder, a device, a pipe or an oversized file ends the command at once
// with one line and exit 3, before any passphrase is tried or any log line written.
#include "cli/CliRunner.h"
#include "repository/EventLog.h"
#include "repository/PasswordMap.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

using kestrova::Cipher;
using kestrova::PasswordMap;
using kestrova::test::CliRun;
using kestrova::test::runCliInProcess;
using kestrova::test::TempDir;
namespace fs = std::filesystem;

namespace {

const std::string Passphrase = "reader passphrase\n";

class FileReading : public testing::Test {
protected:
    TempDir dir;
    std::string repo = dir.file("real.kvf");

    void SetUp() override
    {
        PasswordMap map(repo, Cipher::TripleDes);
        map.setPassphrase("reader passphrase");
        map.addApplication("Mail", {});
        ASSERT_TRUE(map.save());
    }

    // A sparse file one byte larger than `limit`: its size is what counts, not what is stored.
    std::string fileLargerThan(const std::string& name, std::uintmax_t limit) const
    {
        const std::string path = dir.file(name);
        kestrova::test::writeFile(path, "");
        fs::resize_file(path, limit + 1);
        return path;
    }
};

constexpr std::uintmax_t GiB = std::uintmax_t(1) << 30;
constexpr std::uintmax_t MiB = std::uintmax_t(1) << 20;

}  // namespace

TEST_F(FileReading, FoldersAndOversizedFilesAreFileErrorsOfOneLine)
{
    const std::string folder = dir.file("folder.kvf");
    fs::create_directory(folder);
    const std::string bigRepository = fileLargerThan("big.kvf", GiB);
    const std::string bigPassKey = fileLargerThan("big.pkf", MiB);
    const std::string bigModel = fileLargerThan("big.txt", GiB);
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;  // in the one line on standard error
    };
    const std::vector<Case> cases{
        {{"ls", folder}, folder + " is a folder"},
        {{"add", folder, "Bank"}, folder + " is a folder"},
        {{"--passkey", folder, "ls", repo}, folder + " is a folder"},
        {{"import", repo, folder}, folder + " is a folder"},
        {{"merge", repo, folder}, folder + " is a folder"},
        {{"ls", bigRepository}, bigRepository + " is larger than 1 GiB"},
        {{"--passkey", bigPassKey, "ls", repo}, bigPassKey + " is larger than 1 MiB"},
        {{"import", repo, bigModel}, bigModel + " is larger than 1 GiB"},
    };
    const std::string repositoryBytes = kestrova::test::readFile(repo);
    for (const Case& c : cases) {
        std::string described;
        for (const auto& word : c.arguments)
            described += word + " ";
        const CliRun run = runCliInProcess(c.arguments, Passphrase);
        EXPECT_EQ(run.exitCode, 3) << described << "\n" << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << described << "\n" << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << described << "\n" << run.err;
        // No failed-login line went into a log, and the repository is as it was.
        EXPECT_FALSE(fs::exists(kestrova::EventLog::logPathFor(folder))) << described;
        EXPECT_FALSE(fs::exists(kestrova::EventLog::logPathFor(repo))) << described;
        EXPECT_EQ(kestrova::test::readFile(repo), repositoryBytes) << described;
    }
}

TEST_F(FileReading, FilesAtTheLimitAreStillRead)
{
    // A PassKey file of exactly the limit passes the check; it is then simply not a PassKey.
    const std::string passKey = dir.file("limit.pkf");
    kestrova::test::writeFile(passKey, std::string(MiB, 'k'));
    const CliRun run = runCliInProcess({"--passkey", passKey, "ls", repo}, Passphrase);
    EXPECT_EQ(run.err.find("larger than"), std::string::npos) << run.err;
    EXPECT_EQ(runCliInProcess({"ls", repo}, Passphrase).out, "Mail\n");
}

// The real program on devices and pipes: it ends at once instead of reading without end (its
// memory is capped, so a program that reads on fails instead of filling the machine).
TEST_F(FileReading, TheProgramRefusesDevicesAndPipesAtOnce)
{
    const std::string fifo = dir.file("pipe.kvf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string program = std::string(KESTROVA_BIN_DIR) + "/kestrova-cli";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"ls /dev/zero", "/dev/zero is not a regular file"},
        {"--passkey /dev/zero ls '" + repo + "'", "/dev/zero is not a regular file"},
        {"import '" + repo + "' /dev/zero", "/dev/zero is not a regular file"},
        {"ls '" + fifo + "'", fifo + " is not a regular file"},
    };
    for (const auto& [arguments, expected] : cases) {
        int status = -1;
        const std::string err = kestrova::test::runCommand(
            "(ulimit -v 4000000; exec timeout 60 '" + program + "' " + arguments + " 2>&1 >/dev/null)", Passphrase,
            status);
        EXPECT_EQ(status, 3) << arguments << "\n" << err;
        EXPECT_EQ(err, "kestrova-cli: " + expected + "\n") << arguments;
    }
}
