// kestrova-cli run as real processes at the same time on one repository: writers take turns, so no
// update and no log line is lost, a writer that cannot get its turn says so, and writers killed
// half-way through a save leave neither a damaged file nor a pile of temporary files.
#include "repository/Cipher.h"
#include "repository/FileIO.h"
#include "repository/PasswordMap.h"
#include "repository/WriterLock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using kestrova::Cipher;
using kestrova::PasswordMap;
using kestrova::test::TempDir;
namespace fs = std::filesystem;

namespace {

const std::string Passphrase = "s3cret";

std::string cliProgram()
{
    return std::string(KESTROVA_BIN_DIR) + "/kestrova-cli";
}

// One kestrova-cli process with the passphrase on its standard input and its output discarded
// (standard error goes to `errorFile` when one is given).
class CliProcess {
public:
    explicit CliProcess(const std::vector<std::string>& arguments, const std::string& errorFile = "/dev/null")
    {
        int input[2];
        if (::pipe(input) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> all{cliProgram()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        const std::string line = Passphrase + "\n";
        if (spawned == 0)
            (void)!::write(input[1], line.data(), line.size());
        ::close(input[1]);
        if (spawned != 0)
            throw std::runtime_error("cannot start kestrova-cli");
    }

    // The exit code; -signal for a process ended by a signal.
    int wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    void kill() { ::kill(pid_, SIGKILL); }

private:
    pid_t pid_ = -1;
};

PasswordMap load(const std::string& path)
{
    PasswordMap repository(path, Cipher::TripleDes);
    if (!repository.load(Passphrase).records(Passphrase))
        throw std::runtime_error("the repository does not open: " + path);
    return repository;
}

std::vector<std::string> temporariesOf(const std::string& path)
{
    const std::string prefix = kestrova::temporaryPrefix(path);
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        if (entry.path().filename().string().starts_with(prefix))
            found.push_back(entry.path().filename().string());
    return found;
}

// The processes read the settings of a configuration folder of the test's own, not the user's
// (where automatic backups could be set up).
class OwnConfigFolder {
public:
    explicit OwnConfigFolder(const TempDir& dir)
    {
        if (const char* value = std::getenv("XDG_CONFIG_HOME"))
            previous_ = value;
        fs::create_directories(dir.file("config"));
        ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    }
    ~OwnConfigFolder()
    {
        if (previous_)
            ::setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

private:
    std::optional<std::string> previous_;
};

int countOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}  // namespace

TEST(ConcurrentWriters, WritersAtTheSameMomentLoseNoUpdateAndNoLogLine)
{
    TempDir dir;
    const OwnConfigFolder config(dir);
    const std::string repository = dir.file("Shared.kvf");
    ASSERT_EQ(CliProcess({"create", repository}).wait(), 0);

    constexpr int Rounds = 12;
    std::vector<std::string> expected;
    for (int round = 0; round < Rounds; ++round) {
        const int writers = 2 + round % 3;  // two to four at once
        std::vector<CliProcess> processes;
        for (int writer = 0; writer < writers; ++writer) {
            const std::string name = "App " + std::to_string(round) + "-" + std::to_string(writer);
            expected.push_back(name);
            processes.emplace_back(std::vector<std::string>{"set", repository, name, "--password", "pw"});
        }
        for (CliProcess& process : processes)
            ASSERT_EQ(process.wait(), 0) << "round " << round;
    }

    const PasswordMap stored = load(repository);
    for (const std::string& name : expected)
        EXPECT_TRUE(stored.hasApplication(name)) << name;
    EXPECT_EQ(stored.entryCount(), int(expected.size()));
    EXPECT_TRUE(temporariesOf(repository).empty());

    int status = -1;
    const std::string log = kestrova::test::runCommand(cliProgram() + " log '" + repository + "'", Passphrase + "\n", status);
    ASSERT_EQ(status, 0);
    // One line from the creation and one from each writer.
    EXPECT_EQ(countOf(log, "Repository Saved."), int(expected.size()) + 1);
}

TEST(ConcurrentWriters, AWriterThatCannotGetItsTurnEndsWithExitThreeAndOneLine)
{
    TempDir dir;
    const OwnConfigFolder config(dir);
    const std::string repository = dir.file("Busy.kvf");
    ASSERT_EQ(CliProcess({"create", repository}).wait(), 0);
    const kestrova::WriterLock holder = kestrova::WriterLock::acquire(repository);
    ASSERT_TRUE(holder.held());

    const std::string errors = dir.file("errors.txt");
    EXPECT_EQ(CliProcess({"set", repository, "Late", "--password", "pw"}, errors).wait(), 3);
    const std::string message = kestrova::test::readFile(errors);
    EXPECT_NE(message.find("repository is busy"), std::string::npos) << message;
    EXPECT_EQ(countOf(message, "\n"), 1) << message;
    EXPECT_FALSE(load(repository).hasApplication("Late"));
}

TEST(ConcurrentWriters, WritersKilledHalfWayLeaveAnOpenableFileAndNoPileOfTemporaries)
{
    TempDir dir;
    const OwnConfigFolder config(dir);
    const std::string repository = dir.file("Big.kvf");
    {
        // Large enough that a save takes a while, so that kills land inside saves.
        PasswordMap big(repository, Cipher::TripleDes);
        big.setPassphrase(Passphrase);
        for (int index = 0; index < 20000; ++index)
            big.addApplication("Application " + std::to_string(index), {"user", "password", "a note", "", "", ""});
        ASSERT_TRUE(big.save());
    }

    // Kills land in the second half of a run, where the file is written.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(CliProcess({"set", repository, "Timed", "--password", "pw"}).wait(), 0);
    const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    std::mt19937 random(20261213);
    std::uniform_int_distribution<long> delay(runTime.count() / 2, runTime.count() * 11 / 10);
    int killedWithTemporary = 0;
    for (int round = 0; round < 24; ++round) {
        const std::string name = "Killed " + std::to_string(round);
        CliProcess writer({"set", repository, name, "--password", "pw"});
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        writer.kill();
        writer.wait();
        // Old or new content, never a damaged file; at most the one temporary of the last kill.
        EXPECT_NO_THROW(load(repository)) << "round " << round;
        const auto temporaries = temporariesOf(repository);
        EXPECT_LE(temporaries.size(), 1u) << "round " << round;
        killedWithTemporary += temporaries.empty() ? 0 : 1;
    }
    // The next writer clears what the killed ones left.
    ASSERT_EQ(CliProcess({"set", repository, "Survivor", "--password", "pw"}).wait(), 0);
    EXPECT_TRUE(load(repository).hasApplication("Survivor"));
    EXPECT_TRUE(temporariesOf(repository).empty());
    RecordProperty("rounds killed with a temporary file left", killedWithTemporary);
}
