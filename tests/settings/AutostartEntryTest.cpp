/*
 * Tests the per-user autostart entry: where it lives below the given config folder, the exact text
 * enable writes, and how isEnabled and disable read and remove that file. The fixture builds one
 * entry over a fresh temporary folder for each test. desktopEntryText is checked on its own, with
 * no file involved. disable must succeed both when the file exists and when it is already gone.
 */
#include "settings/AutostartEntry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace kestrova {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

class AutostartEntryTest : public ::testing::Test {
protected:
    TempDir temp;
    AutostartEntry entry{temp.path()};
};

TEST_F(AutostartEntryTest, EnableWritesADesktopEntryThatDisableRemoves)
{
    // The path is fixed below the folder given to the constructor, whether or not the file exists
    // yet.
    EXPECT_EQ(entry.path(), temp.path() + "/autostart/kestrova.desktop");
    EXPECT_FALSE(entry.isEnabled());

    ASSERT_TRUE(entry.enable("/opt/kestrova/kestrova"));  // the autostart folder is made on the way
    EXPECT_TRUE(entry.isEnabled());
    EXPECT_EQ(readFile(entry.path()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Kestrova\n"
              "Comment=Password manager\n"
              "Exec=\"/opt/kestrova/kestrova\"\n"
              "Path=/opt/kestrova\n"
              "Icon=kestrova\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");

    EXPECT_TRUE(entry.disable());
    EXPECT_FALSE(std::filesystem::exists(entry.path()));
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_TRUE(entry.disable());  // already gone
}

TEST_F(AutostartEntryTest, ExecQuotesAndEscapesAwkwardProgramPaths)
{
    // Inside quotes ", `, $ and \ take a backslash, % is doubled, and the string value escapes
    // every backslash once more.
    const std::string text = AutostartEntry::desktopEntryText("/media/My Drive/100% \"$safe`\\/kestrova");
    // In the Exec line each quote, dollar, backquote and backslash first gains one backslash, and
    // the string escaping then doubles every backslash. So in the file a quote reads as two
    // backslashes and the quote, the single backslash reads as four, and % becomes %%.
    EXPECT_NE(text.find("Exec=\"/media/My Drive/100%% \\\\\"\\\\$safe\\\\`\\\\\\\\/kestrova\"\n"), std::string::npos)
        << text;
    // Path is the program's folder, everything before the last slash. It is left unquoted and its
    // % stays single, and only the string escaping applies, so the trailing backslash reads as
    // two.
    EXPECT_NE(text.find("Path=/media/My Drive/100% \"$safe`\\\\\n"), std::string::npos) << text;
}

TEST_F(AutostartEntryTest, AnEntryTheDesktopWasToldToSkipIsNotEnabled)
{
    for (const char* line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        std::filesystem::create_directories(temp.path() + "/autostart");
        writeFile(entry.path(), std::string("[Desktop Entry]\nExec=kestrova\n") + line + "\n");
        EXPECT_FALSE(entry.isEnabled()) << line;
    }
    // The autostart folder is left over from the loop. A Hidden key under another group such as
    // [Desktop Action x] is ignored, so only keys of the [Desktop Entry] group can switch the
    // entry off.
    writeFile(entry.path(), "[Desktop Entry]\nExec=kestrova\n[Desktop Action x]\nHidden=true\n");
    EXPECT_TRUE(entry.isEnabled());
}

TEST_F(AutostartEntryTest, EnablingFailsWhenTheFolderCannotBeMade)
{
    // The config folder is a plain file here, so its autostart folder cannot be created; enable
    // reports false and no entry appears.
    writeFile(temp.file("config"), "a plain file");
    const AutostartEntry blocked(temp.file("config"));
    EXPECT_FALSE(blocked.enable("/opt/kestrova/kestrova"));
    EXPECT_FALSE(blocked.isEnabled());
}

}  // namespace
}  // namespace kestrova
