/*
 * Tests RegistryInit, which loads and saves the program's settings from one of two stores: an INI
 * file beside the program, or a per-user key=value file under the config folder. The fixture gives
 * each test a writable program folder, a config folder and a browser folder. loaded builds a fresh
 * object and calls load, so each load reads the disk anew. The first load of an object picks the
 * store, and its later loads keep it; save writes back to that store and also creates or removes
 * the autostart entry. Missing values take defaults in the INI store but mostly read as zeros in
 * the user file, where each missing string is also reported through the collecting reporter.
 */
#include "settings/RegistryInit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "SettingsTestFolders.h"
#include "settings/CIni.h"
#include "settings/Translation.h"
#include "support/TempDir.h"

namespace kestrova {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Every stored value set away from both stores' defaults, to see that each one is written and read.
void setEveryStoredValue(RegistryInit& settings)
{
    settings.AskPassphraseTime = RegistryInit::NeverLockInTray;
    settings.EmptyClipboard = 0;
    // Both paths hold blanks, the backup path one at its end, which the INI reader would trim
    // unless the written form keeps it.
    settings.setFilePath("/home/u/My Passwords.kvf");
    settings.TopMostWindow = true;
    settings.AntiClipMethod = false;
    settings.HideUsernames = true;
    settings.setBackupPath("/media/backup ");
    settings.NumBackups = 12;
    settings.EncryptionType = 1;
    settings.ActivateIEFiller = true;
    settings.HideOnEditMode = true;
    settings.InactivityTimer = 3600;
    settings.ForceExplorer = 5;  // a flag: stored as 1
    settings.LockOnDesktopLock = false;
}

// Mirrors setEveryStoredValue after a save and a fresh load; ForceExplorer reads back as 1 because
// it is stored as a flag.
void expectEveryStoredValue(const RegistryInit& settings)
{
    EXPECT_EQ(settings.AskPassphraseTime, RegistryInit::NeverLockInTray);
    EXPECT_EQ(settings.EmptyClipboard, 0);
    EXPECT_EQ(settings.filePath(), "/home/u/My Passwords.kvf");
    EXPECT_TRUE(settings.TopMostWindow);
    EXPECT_FALSE(settings.AntiClipMethod);
    EXPECT_TRUE(settings.HideUsernames);
    EXPECT_EQ(settings.backupPath(), "/media/backup ");
    EXPECT_EQ(settings.NumBackups, 12);
    EXPECT_EQ(settings.EncryptionType, 1);
    EXPECT_TRUE(settings.ActivateIEFiller);
    EXPECT_TRUE(settings.HideOnEditMode);
    EXPECT_EQ(settings.InactivityTimer, 3600);
    EXPECT_EQ(settings.ForceExplorer, 1);
    EXPECT_FALSE(settings.LockOnDesktopLock);
}

// These are the values an INI store gives when it holds none of the keys. An installed copy's
// first run also writes them into the new user file.
void expectIniDefaults(const RegistryInit& settings)
{
    EXPECT_EQ(settings.AskPassphraseTime, 0);
    EXPECT_EQ(settings.EmptyClipboard, 1);
    EXPECT_EQ(settings.filePath(), "");
    EXPECT_FALSE(settings.TopMostWindow);
    EXPECT_TRUE(settings.AntiClipMethod);
    EXPECT_FALSE(settings.HideUsernames);
    EXPECT_EQ(settings.backupPath(), "");
    EXPECT_EQ(settings.NumBackups, 5);
    EXPECT_EQ(settings.EncryptionType, 0);
    EXPECT_FALSE(settings.ActivateIEFiller);
    EXPECT_FALSE(settings.HideOnEditMode);
    EXPECT_EQ(settings.InactivityTimer, 20);
    EXPECT_EQ(settings.ForceExplorer, 0);
    EXPECT_TRUE(settings.LockOnDesktopLock);
}

// SetUp creates the program and config folders, but the browser folder stays missing until a test
// makes it. The reporter collects every error report raised by loads in the test.
class RegistryInitTest : public ::testing::Test {
protected:
    TempDir temp;
    std::string programFolder = temp.file("program");
    std::string configFolder = temp.file("config");
    std::string browserFolder = temp.file("browser-bin");
    CollectingReporter reporter;

    void SetUp() override
    {
        std::filesystem::create_directories(programFolder);
        std::filesystem::create_directories(configFolder);
    }

    // Every location set here shares the config and browser folders and differs only in the
    // program folder.
    SettingsLocations locationsFor(const std::string& program) const { return {program, configFolder, {browserFolder}}; }

    // Each call makes a new object, so the store is chosen afresh from what is on disk. The
    // reporter is shared, so reports from every load in one test add up.
    RegistryInit loaded(const std::string& program)
    {
        RegistryInit settings(reporter, locationsFor(program));
        settings.load();
        return settings;
    }

    // The user file sits in a fixed subfolder of the config folder, which writeUserFile creates
    // before writing.
    std::string userFile() const { return configFolder + "/TolvaneSoft/Kestrova.conf"; }
    std::string iniFile() const { return programFolder + "/kestrovaplus.ini"; }

    void writeUserFile(const std::string& text)
    {
        std::filesystem::create_directories(configFolder + "/TolvaneSoft");
        writeFile(userFile(), text);
    }
};

TEST_F(RegistryInitTest, FirstRunInAWritableFolderUsesTheIniDefaultsAndMakesTheFileAtSave)
{
    RegistryInit settings = loaded(programFolder);
    EXPECT_TRUE(settings.IniMode);
    EXPECT_EQ(settings.exePath(), programFolder);
    expectIniDefaults(settings);
    EXPECT_TRUE(reporter.reports.empty());
    // Loading alone creates neither file; the INI file appears only at save.
    EXPECT_FALSE(std::filesystem::exists(iniFile()));
    EXPECT_FALSE(std::filesystem::exists(userFile()));

    settings.save();
    EXPECT_EQ(settings.storagePath(), iniFile());
    // Saved values go into Options with CRLF ends, flags as 0 or 1, in this fixed key order;
    // ExePath is not among them.
    EXPECT_EQ(readFile(iniFile()),
              "[Options]\r\n"
              "AskPassphraseTime=0\r\n"
              "EmptyClipboard=1\r\n"
              "FilePath=\r\n"
              "TopMostWindow=0\r\n"
              "AntiClipMethod=1\r\n"
              "HideUsernames=0\r\n"
              "BackupPath=\r\n"
              "NumBackups=5\r\n"
              "EncryptionType=0\r\n"
              "ActivateIEFiller=0\r\n"
              "HideOnEditMode=0\r\n"
              "InactivityTimer=20\r\n"
              "ForceExplorer=0\r\n"
              "LockOnDesktopLock=1\r\n");
    EXPECT_FALSE(std::filesystem::exists(userFile()));
}

TEST_F(RegistryInitTest, FirstRunOfAnInstalledCopyMakesTheUserFileWithTheIniDefaults)
{
    const std::string installed = test::unwritableFolder(temp);
    // The program folder cannot be written, so the load chooses the user file and creates it at
    // once with the INI defaults.
    RegistryInit settings = loaded(installed);
    EXPECT_FALSE(settings.IniMode);
    EXPECT_EQ(settings.exePath(), installed);
    expectIniDefaults(settings);
    EXPECT_TRUE(reporter.reports.empty());

    // Texts are quoted and numbers are bare. ExePath records the folder the program ran from, and
    // the key order differs from the INI file's.
    EXPECT_EQ(readFile(userFile()),
              "# Kestrova settings: one value per line, Name=number or Name=\"text\".\n"
              "AskPassphraseTime=0\n"
              "EmptyClipboard=1\n"
              "FilePath=\"\"\n"
              "ExePath=\"" + installed + "\"\n"
              "TopMostWindow=0\n"
              "HideUsernames=0\n"
              "BackupPath=\"\"\n"
              "NumBackups=5\n"
              "EncryptionType=0\n"
              "AntiClipMethod=1\n"
              "ActivateIEFiller=0\n"
              "HideOnEditMode=0\n"
              "InactivityTimer=20\n"
              "ForceExplorer=0\n"
              "LockOnDesktopLock=1\n");
    EXPECT_EQ(settings.storagePath(), userFile());
}

TEST_F(RegistryInitTest, AnExistingUserFileIsUsedWhenNoIniFileIsBesideTheProgram)
{
    writeUserFile("ExePath=\"/opt/kestrova\"\nFilePath=\"/a.kvf\"\nBackupPath=\"/b\"\nNumBackups=3\nInactivityTimer=60\n");
    // There is a user file but no INI file, so the user file is used even though the program
    // folder is writable. exePath comes from the file, not from the real folder.
    const RegistryInit settings = loaded(programFolder);
    EXPECT_FALSE(settings.IniMode);
    EXPECT_EQ(settings.exePath(), "/opt/kestrova");
    EXPECT_EQ(settings.filePath(), "/a.kvf");
    EXPECT_EQ(settings.NumBackups, 3);
    EXPECT_EQ(settings.InactivityTimer, 60);
    EXPECT_EQ(settings.EmptyClipboard, 0);  // missing numbers read 0 here
    EXPECT_TRUE(settings.LockOnDesktopLock);  // except a key newer than the file: its default
    EXPECT_TRUE(reporter.reports.empty());
    EXPECT_FALSE(std::filesystem::exists(iniFile()));
}

TEST_F(RegistryInitTest, AnIniFileBesideTheProgramWinsOverTheUserFile)
{
    writeUserFile("ExePath=\"/opt/kestrova\"\nFilePath=\"/installed.kvf\"\nBackupPath=\"\"\nNumBackups=3\n");
    // The INI file's name has capitals here; any spelling is found.
    writeFile(programFolder + "/KestrovaPlus.INI", "[Options]\nFilePath=/portable.kvf\nNumBackups=yes\n");
    RegistryInit settings = loaded(programFolder);
    EXPECT_TRUE(settings.IniMode);
    EXPECT_EQ(settings.exePath(), programFolder);
    EXPECT_EQ(settings.filePath(), "/portable.kvf");
    EXPECT_EQ(settings.NumBackups, 0);   // "yes" is no number
    EXPECT_EQ(settings.InactivityTimer, 20);

    // The file keeps its spelling; no second file appears.
    settings.NumBackups = 8;
    settings.save();
    EXPECT_FALSE(std::filesystem::exists(iniFile()));
    EXPECT_EQ(CIni(programFolder + "/KestrovaPlus.INI").GetInt("NumBackups", 0), 8);
    // The user file never receives the saved value.
    EXPECT_EQ(readFile(userFile()).find("NumBackups=8"), std::string::npos);
}

TEST_F(RegistryInitTest, AnInstalledCopyWithoutValuesReportsEachMissingStringAndReadsZeros)
{
    writeUserFile("");
    const RegistryInit settings = loaded(programFolder);
    EXPECT_FALSE(settings.IniMode);
    ASSERT_EQ(reporter.reports.size(), 3u);  // FilePath, ExePath, BackupPath
    for (const auto& report : reporter.reports) {
        EXPECT_EQ(report.text, "Error reading from registry");
        EXPECT_EQ(report.caption, "Error");
        EXPECT_EQ(report.icon, MessageIcon::Error);
    }
    // Each missing number reads 0 and AntiClipMethod reads false, but LockOnDesktopLock keeps its
    // default of on.
    EXPECT_EQ(settings.exePath(), "");
    EXPECT_EQ(settings.filePath(), "");
    EXPECT_EQ(settings.EmptyClipboard, 0);
    EXPECT_FALSE(settings.AntiClipMethod);
    EXPECT_EQ(settings.NumBackups, 0);
    EXPECT_EQ(settings.InactivityTimer, 0);
    EXPECT_TRUE(settings.LockOnDesktopLock);
}

TEST_F(RegistryInitTest, UserFileValuesOfTheWrongKindCountAsMissing)
{
    writeUserFile("ExePath=\"/opt\"\nFilePath=5\nBackupPath=\"/b\"\nNumBackups=\"5\"\nEmptyClipboard=7\nAntiClipMethod=-1\n");
    const RegistryInit settings = loaded(programFolder);
    // Only FilePath is reported, because it holds a number where text is expected and so counts as
    // missing. NumBackups holding text reads 0 without a report, and flags read 0 or 1.
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(settings.filePath(), "");
    EXPECT_EQ(settings.NumBackups, 0);
    EXPECT_EQ(settings.EmptyClipboard, 1);  // a number used as a flag holds 0 or 1
    EXPECT_TRUE(settings.AntiClipMethod);   // any nonzero number is true
}

TEST_F(RegistryInitTest, LockOnDesktopLockIsOnUnlessAFileTurnsItOff)
{
    // Written before the key existed, written with it off, and holding a text instead of a number.
    const std::pair<const char*, bool> cases[] = {
        {"ExePath=\"/opt\"\nFilePath=\"\"\nBackupPath=\"\"\nInactivityTimer=60\n", true},
        {"ExePath=\"/opt\"\nFilePath=\"\"\nBackupPath=\"\"\nLockOnDesktopLock=0\n", false},
        {"ExePath=\"/opt\"\nFilePath=\"\"\nBackupPath=\"\"\nLockOnDesktopLock=\"no\"\n", true},
    };
    // No INI file exists until after the loop, so each case loads from the user file alone. A text
    // in the key counts as missing, so the default of on holds.
    for (const auto& [text, on] : cases) {
        SCOPED_TRACE(text);
        writeUserFile(text);
        EXPECT_EQ(loaded(programFolder).LockOnDesktopLock, on);
    }
    // Once an INI file exists it wins over the user file, so the last two loads read the flag from
    // it.
    writeFile(iniFile(), "[Options]\nLockOnDesktopLock=0\n");
    EXPECT_FALSE(loaded(programFolder).LockOnDesktopLock);
    writeFile(iniFile(), "[Options]\nInactivityTimer=60\n");
    EXPECT_TRUE(loaded(programFolder).LockOnDesktopLock);
}

TEST_F(RegistryInitTest, TheErrorReportSpeaksTheCurrentLanguage)
{
    TempDir italianProgram;
    test::copyBuiltMarkerLibraryTo(italianProgram.path());
    // A marker library beside a separate folder switches the process-wide translation to Italian,
    // while the settings still load from the usual program folder.
    ASSERT_TRUE(loadLanguage(italianProgram.path()));
    writeUserFile("ExePath=\"/opt\"\nBackupPath=\"/b\"\n");
    loaded(programFolder);
    // English is restored before any assertion, so a failing one cannot leave Italian active for
    // later tests. The report already holds the text as translated when it was raised.
    loadLanguage(temp.file("no-such-folder"));
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].text, "Errore nella lettura dal registro");
    EXPECT_EQ(reporter.reports[0].caption, "Errore");
}

TEST_F(RegistryInitTest, IniFileValuesRoundTripAndMissingOnesTakeTheirDefaults)
{
    // An empty number takes the default 5, no gives 0, and TRUE, 7 and Yes all count as true. Keys
    // absent from the file take their defaults.
    writeFile(iniFile(), "[Options]\nNumBackups=\nEmptyClipboard=no\nAntiClipMethod=TRUE\nTopMostWindow=7\nForceExplorer=Yes\n");
    RegistryInit settings = loaded(programFolder);
    EXPECT_EQ(settings.NumBackups, 5);
    EXPECT_EQ(settings.EmptyClipboard, 0);
    EXPECT_EQ(settings.ForceExplorer, 1);
    EXPECT_TRUE(settings.AntiClipMethod);
    EXPECT_TRUE(settings.TopMostWindow);
    EXPECT_EQ(settings.InactivityTimer, 20);

    setEveryStoredValue(settings);
    settings.save();
    const std::string text = readFile(iniFile());
    EXPECT_NE(text.find("TopMostWindow=1\n"), std::string::npos);  // flags as 0 or 1, lines kept in place
    EXPECT_NE(text.find("ForceExplorer=1\n"), std::string::npos);
    // ExePath is kept out of the INI store.
    EXPECT_EQ(text.find("ExePath"), std::string::npos);
    // A fresh load must see every value set above and raise no report.
    expectEveryStoredValue(loaded(programFolder));
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(RegistryInitTest, UserFileValuesRoundTripAndExePathStaysAsInstalled)
{
    writeUserFile("# written by hand\nExePath=\"/opt/kestrova\"\nFilePath=\"\"\nBackupPath=\"\"\n");
    RegistryInit settings = loaded(programFolder);
    setEveryStoredValue(settings);
    settings.save();

    const std::string text = readFile(userFile());
    // The hand-written comment and the existing lines keep their places. ExePath keeps the
    // installed folder read from the file, not the folder this copy runs from.
    EXPECT_EQ(text.rfind("# written by hand\nExePath=\"/opt/kestrova\"\nFilePath=\"/home/u/My Passwords.kvf\"\n", 0), 0u) << text;
    EXPECT_FALSE(std::filesystem::exists(iniFile()));

    const RegistryInit reread = loaded(programFolder);
    EXPECT_FALSE(reread.IniMode);
    EXPECT_EQ(reread.exePath(), "/opt/kestrova");
    expectEveryStoredValue(reread);
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(RegistryInitTest, SavingNeverMakesAMissingUserFile)
{
    writeUserFile("ExePath=\"/opt\"\nFilePath=\"\"\nBackupPath=\"\"\n");
    RegistryInit settings = loaded(programFolder);
    ASSERT_FALSE(settings.IniMode);
    // The user file vanishes after the store was chosen; save must then neither recreate it nor
    // fall back to an INI file.
    std::filesystem::remove(userFile());
    settings.NumBackups = 9;
    settings.save();
    EXPECT_FALSE(std::filesystem::exists(userFile()));
    EXPECT_FALSE(std::filesystem::exists(iniFile()));
}

TEST_F(RegistryInitTest, AnInstalledCopyUsesThePerUserFileEvenInAFolderItCanWrite)
{
    // Installed under a prefix (as root may run it from /usr/bin): its data folder is beside its
    // programs' folder, which the process can write.
    const std::string installedBin = temp.file("usr/bin");
    std::filesystem::create_directories(installedBin);
    // With the share folder beside it, bin counts as an installed copy's folder even though the
    // process can write into it.
    std::filesystem::create_directories(temp.file("usr/share/kestrova"));

    RegistryInit settings = loaded(installedBin);
    EXPECT_FALSE(settings.IniMode);
    EXPECT_EQ(settings.exePath(), installedBin);
    EXPECT_TRUE(std::filesystem::exists(userFile()));
    settings.NumBackups = 7;
    settings.save();
    EXPECT_FALSE(std::filesystem::exists(installedBin + "/kestrovaplus.ini"));
    // A fresh load finds the value in the user file, with no INI file made.
    EXPECT_EQ(loaded(installedBin).NumBackups, 7);
}

TEST_F(RegistryInitTest, TheChoiceOfStoreHoldsForLaterLoads)
{
    RegistryInit settings(reporter, locationsFor(programFolder));
    settings.load();
    ASSERT_TRUE(settings.IniMode);
    // A user file appearing later does not move an object that chose the INI store.
    writeUserFile("ExePath=\"/opt\"\nFilePath=\"/installed.kvf\"\nBackupPath=\"\"\n");
    settings.load();
    EXPECT_TRUE(settings.IniMode);
    EXPECT_EQ(settings.filePath(), "");

    const std::string installedFolder = temp.file("installed");
    std::filesystem::create_directories(installedFolder);
    RegistryInit installed(reporter, locationsFor(installedFolder));
    installed.load();
    ASSERT_FALSE(installed.IniMode);
    // Likewise, an INI file appearing later is ignored by an object that chose the user file.
    writeFile(installedFolder + "/kestrovaplus.ini", "[Options]\nFilePath=/portable.kvf\n");
    installed.load();
    EXPECT_FALSE(installed.IniMode);
    EXPECT_EQ(installed.filePath(), "/installed.kvf");
}

TEST_F(RegistryInitTest, AutostartEntryFollowsLoadOnStartupInBothStores)
{
    const std::string entry = configFolder + "/autostart/kestrova.desktop";
    const std::string installed = test::unwritableFolder(temp);
    // This runs once for each store. LoadOnStartup is in neither store's key list, so each save
    // creates or removes the entry, and a fresh load can learn the value only from whether the
    // entry exists.
    for (const std::string& program : {programFolder, installed}) {
        RegistryInit settings = loaded(program);
        SCOPED_TRACE(settings.IniMode ? "INI file" : "user file");
        EXPECT_FALSE(settings.LoadOnStartup);

        settings.LoadOnStartup = true;
        settings.save();
        EXPECT_NE(readFile(entry).find("Exec=\"" + program + "/kestrova\"\n"), std::string::npos);
        EXPECT_TRUE(loaded(program).LoadOnStartup);

        settings.LoadOnStartup = false;
        settings.save();
        EXPECT_FALSE(std::filesystem::exists(entry));
        EXPECT_FALSE(loaded(program).LoadOnStartup);
    }
}

TEST_F(RegistryInitTest, IEFolderIsTheFolderOfAnInstalledBrowser)
{
    // The browser folder does not exist yet, so no browser is found and the result is empty.
    EXPECT_EQ(loaded(programFolder).ieFolder(), "");

    std::filesystem::create_directories(browserFolder);
    writeFile(browserFolder + "/chromium", "#!/bin/sh\n");
    ::chmod((browserFolder + "/chromium").c_str(), 0755);
    // An executable file in a listed folder makes that folder the result.
    EXPECT_EQ(loaded(programFolder).ieFolder(), browserFolder);
}

}  // namespace
}  // namespace kestrova
