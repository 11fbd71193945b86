// Finding the program to start for "show", and starting it detached, with real files and processes.
#include "extension/host/ProgramStarter.h"
#include "settings/UserSettingsFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kestrova;
using namespace kestrova::dozi;
using kestrova::test::readFile;
using kestrova::test::TempDir;
using kestrova::test::writeFile;

namespace {

// The file gets mode 0755 so it can be executed, and its parent folders are created first. The
// default script exits at once.
void makeProgram(const std::string& path, const std::string& script = "#!/bin/sh\nexit 0\n")
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeFile(path, script);
    std::filesystem::permissions(path, std::filesystem::perms(0755));
}

class ProgramSearchTest : public ::testing::Test {
protected:
    TempDir root;
    // The places are the settings file, the host folder, the search path and the installed
    // location. The search path puts an empty entry between path1 and path2, and path1 never holds
    // a program.
    ProgramPlaces places{root.file("config/TolvaneSoft/Kestrova.conf"), root.file("host"),
                         root.file("path1") + "::" + root.file("path2"), root.file("usr/bin/kestrova")};

    // Writes ExePath into the settings file named in places, creating the config folder first.
    void setExePath(const std::string& folder)
    {
        std::filesystem::create_directories(root.file("config/TolvaneSoft"));
        UserSettingsFile settings = UserSettingsFile::create(places.userSettingsPath);
        settings.setString("ExePath", folder);
        ASSERT_TRUE(settings.save());
    }
};

}  // namespace

// The settings folder wins over the host folder, then the search path, then the installed
// location. Each place is then disqualified in a different way, and the search falls through to
// the next.
TEST_F(ProgramSearchTest, TakesTheFirstExecutableInTheOrderSettingsHostPathInstalled)
{
    setExePath(root.file("installed"));
    for (const char* folder : {"installed", "host", "path2", "usr/bin"})
        makeProgram(root.file(std::string(folder) + "/kestrova"));

    EXPECT_EQ(findProgram(places), root.file("installed/kestrova"));
    // Each place in turn stops qualifying: not executable, missing, a folder.
    std::filesystem::permissions(root.file("installed/kestrova"), std::filesystem::perms(0644));
    EXPECT_EQ(findProgram(places), root.file("host/kestrova"));
    std::filesystem::remove(root.file("host/kestrova"));
    // A folder with the program's name must not count as the program.
    std::filesystem::create_directories(root.file("host/kestrova"));
    EXPECT_EQ(findProgram(places), root.file("path2/kestrova"));
    std::filesystem::remove(root.file("path2/kestrova"));
    EXPECT_EQ(findProgram(places), root.file("usr/bin/kestrova"));
    std::filesystem::remove(root.file("usr/bin/kestrova"));
    // With no candidate left, the result is the empty string.
    EXPECT_EQ(findProgram(places), "");
}

TEST_F(ProgramSearchTest, WithoutSettingsOrPathThePlacesThatRemainAreStillSearched)
{
    makeProgram(root.file("usr/bin/kestrova"));
    places.searchPath.clear();
    EXPECT_EQ(findProgram(places), root.file("usr/bin/kestrova"));
    setExePath("");  // "/kestrova": not ours to start unless it is there
    // An empty ExePath makes the candidate "/kestrova", so the expectation depends on whether this
    // machine has that file.
    EXPECT_EQ(findProgram(places), std::filesystem::exists("/kestrova") ? "/kestrova" : root.file("usr/bin/kestrova"));
}

TEST_F(ProgramSearchTest, RelativeFoldersInPathArePassedOver)
{
    makeProgram(root.file("usr/bin/kestrova"));
    // The folder sits under the current directory, and the process id in its name keeps concurrent
    // runs apart. It is removed at the end.
    const std::string relative = "relative-bin-" + std::to_string(::getpid());
    makeProgram(relative + "/kestrova");
    places.searchPath = relative;
    EXPECT_EQ(findProgram(places), root.file("usr/bin/kestrova"));
    std::filesystem::remove_all(relative);
}

TEST(ProgramStart, TheProgramRunsInItsOwnSessionOnDevNullAndIsNoChildOfTheHost)
{
    TempDir folder;
    const std::string report = folder.file("report");
    const std::string program = folder.file("kestrova");
    // $$ is the script's own process, also inside the command substitutions.
    makeProgram(program, "#!/bin/sh\n"
                         "s=$(cut -d' ' -f6 /proc/$$/stat)\n"
                         "i=$(readlink /proc/$$/fd/0); o=$(readlink /proc/$$/fd/1); e=$(readlink /proc/$$/fd/2)\n"
                         "echo \"$s $i $o $e\" > '" + report + ".tmp'\n"
                         "mv '" + report + ".tmp' '" + report + "'\n");
    ASSERT_TRUE(startDetached(program));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(report) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::istringstream lines(readFile(report));
    std::string session, input, output, error;
    lines >> session >> input >> output >> error;
    // A session id different from the test process's shows the program runs in a session of its
    // own.
    EXPECT_NE(session, std::to_string(::getsid(0)));
    EXPECT_EQ(input, "/dev/null");
    EXPECT_EQ(output, "/dev/null");
    EXPECT_EQ(error, "/dev/null");
    // The intermediate process is reaped and the program belongs to init: nothing to wait for.
    errno = 0;
    // waitpid returns -1 with ECHILD only when the test process has no children at all, exited or
    // running.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// Neither a non-executable file nor a missing one starts anything, and no child is left behind to
// reap.
TEST(ProgramStart, AFileThatCannotRunIsNotStarted)
{
    TempDir folder;
    writeFile(folder.file("kestrova"), "#!/bin/sh\n");  // not executable
    EXPECT_FALSE(startDetached(folder.file("kestrova")));
    EXPECT_FALSE(startDetached(folder.file("missing")));
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}
