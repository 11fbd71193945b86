/*
 * Checks how the browser executable is picked from a list of folders and which folders are
 * searched. A file counts only if it is executable and not a directory. A preferred name beats an
 * earlier folder, and for the same name the earlier folder wins. findBrowserFolder gives the
 * folder of the executable that findBrowserExecutable finds, and both return an empty string when
 * nothing is found.
 */
#include "platform/BrowserLocation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "support/EnvironmentVariable.h"
#include "support/TempDir.h"

namespace kestrova::platform {
namespace {

using test::EnvironmentVariable;
using test::TempDir;
using test::writeFile;

class BrowserLocationTest : public ::testing::Test {
protected:
    // Declared before first and second because members are initialized in declaration order and
    // both paths come from temp.
    TempDir temp;
    std::string first = temp.file("first");
    std::string second = temp.file("second");

    void SetUp() override
    {
        std::filesystem::create_directories(first);
        std::filesystem::create_directories(second);
    }

    // Writes a small shell script and sets its mode; the default of 0755 makes it executable.
    void place(const std::string& folder, const std::string& name, mode_t mode = 0755)
    {
        writeFile(folder + "/" + name, "#!/bin/sh\n");
        ::chmod((folder + "/" + name).c_str(), mode);
    }
};

TEST_F(BrowserLocationTest, NothingInstalledGivesAnEmptyFolder)
{
    EXPECT_EQ(findBrowserExecutable({first, second}), "");
    EXPECT_EQ(findBrowserFolder({first, second}), "");
    EXPECT_EQ(findBrowserFolder({}), "");
}

TEST_F(BrowserLocationTest, ThePreferredNameWinsOverTheEarlierFolder)
{
    place(first, "google-chrome");
    place(second, "chromium");
    // chromium in the second folder beats google-chrome in the first. Once chromium is also in the
    // first folder, the first folder wins.
    EXPECT_EQ(findBrowserExecutable({first, second}), second + "/chromium");
    EXPECT_EQ(findBrowserFolder({first, second}), second);

    place(first, "chromium");
    EXPECT_EQ(findBrowserFolder({first, second}), first);
}

TEST_F(BrowserLocationTest, OnlyExecutableFilesCount)
{
    place(first, "chromium", 0644);
    std::filesystem::create_directories(second + "/chromium");
    EXPECT_EQ(findBrowserFolder({first, second}), "");

    place(second, "chromium-browser");
    EXPECT_EQ(findBrowserExecutable({first, second}), second + "/chromium-browser");
}

TEST(BrowserSearchFolders, TakeTheAbsoluteEntriesOfPathAndThenUsrBin)
{
    {
        const EnvironmentVariable path("PATH", std::string("/opt/a/:relative::/usr/local/bin"));
        // "/opt/a/" loses its trailing slash, while "relative" and the empty entry are dropped.
        // "/usr/bin" is appended when it is absent and not repeated when PATH already has it. An
        // unset PATH leaves only "/usr/bin".
        EXPECT_EQ(browserSearchFolders(), (std::vector<std::string>{"/opt/a", "/usr/local/bin", "/usr/bin"}));
    }
    {
        const EnvironmentVariable path("PATH", std::string("/usr/bin:/bin"));
        EXPECT_EQ(browserSearchFolders(), (std::vector<std::string>{"/usr/bin", "/bin"}));
    }
    {
        const EnvironmentVariable path("PATH", std::nullopt);
        EXPECT_EQ(browserSearchFolders(), (std::vector<std::string>{"/usr/bin"}));
    }
}

}  // namespace
}  // namespace kestrova::platform
