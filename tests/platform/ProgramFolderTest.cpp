/*
 * Checks that a program folder counts as an installation only once its data folder exists, and
 * that a companion file resolves to the folder beside the program before the data folder. Each
 * test builds a fresh Installation under a temporary root; only the bin folder exists until
 * makeDataFolder is called.
 */
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace kestrova::platform {
namespace {

using test::TempDir;
using test::writeFile;

// An installation under a temporary root: programs in usr/bin, data in usr/share/kestrova.
struct Installation {
    TempDir root;
    // Members initialise in declaration order, so root has to stay above bin and data, which are
    // computed from it.
    std::string bin = root.file("usr/bin");
    std::string data = root.file("usr/share/kestrova");

    // Only the programs folder is made, so a missing data folder is the default state each test
    // starts from.
    Installation() { std::filesystem::create_directories(bin); }
    void makeDataFolder() const { std::filesystem::create_directories(data); }
};

TEST(ProgramFolder, AProgramsFolderWithItsDataFolderIsAnInstallation)
{
    const Installation installation;
    EXPECT_FALSE(isInstalledProgramFolder(installation.bin));  // a copy in a folder of its own
    installation.makeDataFolder();
    EXPECT_TRUE(isInstalledProgramFolder(installation.bin));
    // The first data folder candidate for usr/bin is the share/kestrova folder under the same
    // root.
    EXPECT_EQ(installedDataFolders(installation.bin).front(), installation.data);
    EXPECT_FALSE(isInstalledProgramFolder(""));
}

TEST(ProgramFolder, CompanionFilesBesideTheProgramComeBeforeTheInstalledOnes)
{
    struct Case {
        const char* what;
        bool beside;
        bool inData;
        bool expectData;
    };
    // Only "data folder only" resolves to the data folder; with the file in both places the copy
    // beside the program wins, and with neither the program folder is still returned.
    for (const Case& c : {Case{"beside only", true, false, false}, Case{"data folder only", false, true, true},
                          Case{"both", true, true, false}, Case{"neither", false, false, false}}) {
        SCOPED_TRACE(c.what);
        const Installation installation;
        installation.makeDataFolder();
        if (c.beside)
            writeFile(installation.bin + "/pwddict", "<English>\n");
        if (c.inData)
            writeFile(installation.data + "/pwddict", "<English>\n");
        EXPECT_EQ(companionFolder(installation.bin, "pwddict"), c.expectData ? installation.data : installation.bin);
    }
}

}  // namespace
}  // namespace kestrova::platform
