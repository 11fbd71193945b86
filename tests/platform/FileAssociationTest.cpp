// The ".kvf" association: the MIME package and the desktop entry written in a temporary data
// folder, the program's path quoted for the Exec line, the tools run (fakes recording their
// arguments, then the real ones when installed), refusals and failures, and the data folder.
#include "platform/FileAssociation.h"
#include "platform/UserConfigFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include "support/EnvironmentVariable.h"

#include <filesystem>

using kestrova::platform::CGCFileTypeAccess;
using kestrova::platform::FileTypeDescription;
using kestrova::platform::userDataFolder;
using kestrova::test::EnvironmentVariable;
using kestrova::test::readFile;
using kestrova::test::runCommand;
using kestrova::test::TempDir;
using kestrova::test::writeFile;
namespace fs = std::filesystem;

namespace {

// The exact MIME package Register must write: one type whose glob maps "*.kvf" to it.
constexpr const char* ExpectedPackage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"application/x-kestrova-repository\">\n"
    "    <glob pattern=\"*.kvf\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

// iconLine goes between the Exec and MimeType lines and is empty when there is no icon; " %f"
// follows the quoted program path.
std::string expectedEntry(const std::string& exec, const std::string& iconLine = "")
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Kestrova\n"
           "Exec=" + exec + " %f\n" + iconLine +
           "MimeType=application/x-kestrova-repository;\n"
           "Terminal=false\n";
}

// A temporary user: data and configuration folders, and a PATH of fake tools only.
class TemporaryDesktop : public ::testing::Test {
protected:
    // The tools folder exists before any addTool writes into it.
    TemporaryDesktop() { fs::create_directory(tools); }

    // A fake tool that appends its arguments to "calls" and exits with `exitCode`.
    void addTool(const std::string& name, int exitCode = 0)
    {
        const std::string path = tools + "/" + name;
        writeFile(path, "#!/bin/sh\necho \"" + name + " $*\" >> '" + dir.file("calls") + "'\nexit " +
                            std::to_string(exitCode) + "\n");
        fs::permissions(path, fs::perms::owner_all);
    }

    // The calls file is created by the first tool that runs, so an empty string means no tool ran.
    std::string calls() const { return fs::exists(dir.file("calls")) ? readFile(dir.file("calls")) : ""; }

    CGCFileTypeAccess association(const std::string& programPath) const
    {
        return CGCFileTypeAccess(CGCFileTypeAccess::repositoryFileType(programPath), data);
    }

    // dir is declared first because every path and variable below is built from it. PATH holds
    // only the tools folder, so only fake tools are found and a tool not added counts as not
    // installed.
    TempDir dir;
    std::string data = dir.file("data");
    std::string tools = dir.file("bin");
    EnvironmentVariable dataHome{"XDG_DATA_HOME", data};
    EnvironmentVariable configHome{"XDG_CONFIG_HOME", dir.file("config")};
    EnvironmentVariable path{"PATH", tools};
};

}  // namespace

TEST_F(TemporaryDesktop, RegisterWritesTheTypeAndTheEntryOfTheRunningProgram)
{
    addTool("xdg-mime");
    // A default-constructed access takes the running test binary, read from /proc/self/exe, and
    // the data folder from XDG_DATA_HOME.
    const CGCFileTypeAccess running;  // the running program (this test), in $XDG_DATA_HOME
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(running.fileType().programPath, program);
    ASSERT_TRUE(running.Register());

    EXPECT_EQ(running.mimePackagePath(), data + "/mime/packages/kestrova.xml");
    EXPECT_EQ(running.desktopEntryPath(), data + "/applications/kestrova.desktop");
    EXPECT_EQ(readFile(running.mimePackagePath()), ExpectedPackage);
    EXPECT_EQ(readFile(running.desktopEntryPath()), expectedEntry("\"" + program + "\""));

    // Again: the same files, nothing added.
    ASSERT_TRUE(running.Register());
    EXPECT_EQ(readFile(running.mimePackagePath()), ExpectedPackage);
    EXPECT_EQ(readFile(running.desktopEntryPath()), expectedEntry("\"" + program + "\""));
    // Only xdg-mime installed: the caches are passed over.
    const std::string makeDefault = "xdg-mime default kestrova.desktop application/x-kestrova-repository\n";
    // Each Register runs xdg-mime once, so there are two identical lines. The cache tools are
    // absent and are skipped without failing.
    EXPECT_EQ(calls(), makeDefault + makeDefault);
}

TEST_F(TemporaryDesktop, TheProgramPathIsQuotedForTheExecLine)
{
    // The path is wrapped in double quotes and "%" is doubled. `"`, `$`, `` ` `` and `\` get a
    // backslash, and the entry's own string escaping then doubles every backslash. Worked: `$HOME`
    // is written as `\\$HOME`, one backslash becomes four, and a line break becomes the two
    // characters `\n`.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/kestrova/kestrova", "\"/opt/kestrova/kestrova\""},
        {"/media/ann/MY STICK/KestrovaDozi/kestrova", "\"/media/ann/MY STICK/KestrovaDozi/kestrova\""},
        {"/home/ann/100% \"safe\"/kestrova", "\"/home/ann/100%% \\\\\"safe\\\\\"/kestrova\""},
        {"/home/ann/$HOME`x`/kestrova", "\"/home/ann/\\\\$HOME\\\\`x\\\\`/kestrova\""},
        {"/home/ann/back\\slash/kestrova", "\"/home/ann/back\\\\\\\\slash/kestrova\""},
        // A line break stays inside the value: it adds no line of its own.
        {"/opt/kestrova\nTerminal=true/kestrova", "\"/opt/kestrova\\nTerminal=true/kestrova\""},
    };
    for (const auto& [program, exec] : cases)
        EXPECT_EQ(association(program).desktopEntryText(), expectedEntry(exec)) << program;
}

TEST_F(TemporaryDesktop, AnIconBesideTheProgramBecomesItsIcon)
{
    const std::string folder = dir.file("program");
    fs::create_directory(folder);
    // A kestrova.png in the program's folder adds an Icon line holding its full path.
    writeFile(folder + "/kestrova.png", "png");
    EXPECT_EQ(association(folder + "/kestrova").desktopEntryText(),
              expectedEntry("\"" + folder + "/kestrova\"", "Icon=" + folder + "/kestrova.png\n"));
}

TEST_F(TemporaryDesktop, InstalledToolsRefreshTheCachesAndMakeTheProgramTheDefault)
{
    addTool("update-mime-database");
    addTool("update-desktop-database");
    addTool("xdg-mime");
    EXPECT_TRUE(association("/opt/kestrova/kestrova").Register());
    // The order is the MIME cache, then the desktop cache, then making the program the default.
    EXPECT_EQ(calls(), "update-mime-database " + data + "/mime\n"
                       "update-desktop-database " + data + "/applications\n"
                       "xdg-mime default kestrova.desktop application/x-kestrova-repository\n");
}

TEST_F(TemporaryDesktop, AFailingToolFailsRegisterAfterEveryStepRan)
{
    addTool("update-mime-database", 1);
    addTool("xdg-mime");
    const CGCFileTypeAccess access = association("/opt/kestrova/kestrova");
    // update-mime-database exits with 1, yet both files are written and xdg-mime still runs;
    // Register reports false.
    EXPECT_FALSE(access.Register());
    EXPECT_EQ(readFile(access.mimePackagePath()), ExpectedPackage);
    EXPECT_TRUE(fs::exists(access.desktopEntryPath()));
    EXPECT_EQ(calls(), "update-mime-database " + data + "/mime\n"
                       "xdg-mime default kestrova.desktop application/x-kestrova-repository\n");
}

TEST_F(TemporaryDesktop, WithoutAWorkingXdgMimeRegisterFails)
{
    // The files are written and the caches refreshed all the same, but the program is not made
    // the default: xdg-mime missing, then failing.
    addTool("update-mime-database");
    const CGCFileTypeAccess access = association("/opt/kestrova/kestrova");
    EXPECT_FALSE(access.Register());
    EXPECT_EQ(readFile(access.mimePackagePath()), ExpectedPackage);
    EXPECT_TRUE(fs::exists(access.desktopEntryPath()));
    EXPECT_EQ(calls(), "update-mime-database " + data + "/mime\n");

    addTool("xdg-mime", 3);
    EXPECT_FALSE(access.Register());
    // xdg-mime exiting with 3 is still called, and Register still reports false.
    EXPECT_NE(calls().find("xdg-mime default"), std::string::npos) << calls();
}

TEST_F(TemporaryDesktop, WhatCannotBeWrittenIsAFailure)
{
    // An empty program path makes Register fail before either file is created.
    const CGCFileTypeAccess noProgram = association("");
    EXPECT_FALSE(noProgram.Register());
    EXPECT_FALSE(fs::exists(noProgram.mimePackagePath()));
    EXPECT_FALSE(fs::exists(noProgram.desktopEntryPath()));

    // A data folder that is a file.
    writeFile(dir.file("plain-file"), "");
    // The data folder path names a regular file, so the folders under it cannot be created.
    EXPECT_FALSE(CGCFileTypeAccess(CGCFileTypeAccess::repositoryFileType("/opt/kestrova/kestrova"), dir.file("plain-file"))
                     .Register());
}

TEST(FileAssociationTools, TheRealDesktopDatabasesKnowTheType)
{
    TempDir dir;
    const EnvironmentVariable dataHome("XDG_DATA_HOME", dir.file("data"));
    const EnvironmentVariable configHome("XDG_CONFIG_HOME", dir.file("config"));
    // The temporary data folder is listed first so the real xdg-mime sees the entry written there;
    // /usr/share supplies the system's types.
    const EnvironmentVariable dataDirs("XDG_DATA_DIRS", dir.file("data") + ":/usr/share");
    int status = 0;
    runCommand("command -v update-mime-database", "", status);
    const bool mimeDatabase = status == 0;
    runCommand("command -v xdg-mime", "", status);
    const bool xdgMime = status == 0;
    // The test is skipped only when both tools are missing; each check below runs only when its
    // tool is installed.
    if (!mimeDatabase && !xdgMime)
        GTEST_SKIP() << "neither update-mime-database nor xdg-mime is installed";

    const CGCFileTypeAccess access(CGCFileTypeAccess::repositoryFileType("/opt/kestrova/kestrova"), dir.file("data"));
    ASSERT_TRUE(access.Register());
    if (mimeDatabase) {
        // update-mime-database writes globs2 under data/mime, with one "type:glob" line per
        // pattern.
        const std::string globs = readFile(dir.file("data/mime/globs2"));
        EXPECT_NE(globs.find("application/x-kestrova-repository:*.kvf"), std::string::npos) << globs;
    }
    if (xdgMime) {
        const std::string handler =
            runCommand("xdg-mime query default application/x-kestrova-repository", "", status);
        EXPECT_EQ(handler, "kestrova.desktop\n");
    }
}

TEST(UserDataFolder, FollowsXdgDataHomeOrTheHomeFolder)
{
    const EnvironmentVariable home("HOME", std::string("/home/tester"));
    // A trailing slash is trimmed, and a relative value is ignored like an unset one, which falls
    // back to HOME plus "/.local/share".
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {"/srv/data/", "/srv/data"},
        {"relative/data", "/home/tester/.local/share"},  // invalid: ignored
        {std::nullopt, "/home/tester/.local/share"},
    };
    for (const auto& [value, folder] : cases) {
        const EnvironmentVariable dataHome("XDG_DATA_HOME", value);
        EXPECT_EQ(userDataFolder(), folder);
    }
}
