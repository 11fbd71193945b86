/*
 * Tests the INI reader and writer on real files in a temporary folder: how GetInt, GetBool and
 * GetString turn text into values, when they fall back to the caller's default, and how the Write
 * calls rewrite a file in place. The calls take no section, and every read and write here goes to
 * the section Options. Writes reach the disk at once, so a later Get on the same object sees them,
 * and a refused or failed write leaves the file as it was. The last test covers finding the
 * settings file under any mix of capitals.
 */
#include "settings/CIni.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "SettingsTestFolders.h"
#include "support/TempDir.h"

namespace kestrova {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

class CIniTest : public ::testing::Test {
protected:
    TempDir temp;
    std::string path = temp.file("kestrovaplus.ini");

    // A file holding one value in the section "Options".
    CIni withValue(const std::string& value)
    {
        writeFile(path, "[Options]\r\nKey=" + value + "\r\n");
        return CIni(path);
    }
};

struct FlagCase {
    const char* text;
    bool expected;
};

TEST_F(CIniTest, FlagsAreTrueForTrueYesAndNonzeroNumbers)
{
    // Words match whole and in any case, so truth is false. Otherwise the leading number decides:
    // 12abc reads 12 and is true, while 00 reads 0 and is false. Each default passed is the
    // opposite of the expected flag, so falling back by mistake fails the check.
    const FlagCase cases[] = {
        {"true", true},  {"TRUE", true},  {"True", true}, {"yes", true},    {"yEs", true},
        {"1", true},     {"7", true},     {"-1", true},   {"12abc", true},  {"no", false},
        {"false", false}, {"0", false},   {"abc", false}, {"truth", false}, {"00", false},
    };
    for (const auto& flag : cases) {
        const CIni ini = withValue(flag.text);
        EXPECT_EQ(ini.GetBool("Key", !flag.expected), flag.expected) << "value \"" << flag.text << "\"";
    }
}

struct NumberCase {
    std::string text;
    int expected;
};

TEST_F(CIniTest, NumbersAreParsedAsUnsignedDecimalOfTheFirst64Bytes)
{
    // 4294967295 wraps to -1 as a 32-bit int, and 99999999999 is capped at the largest unsigned
    // value, which also reads -1. Only 64 bytes are read, so after 64 zeros the 5 is cut off and
    // the value is 0, while 63 zeros leave room for it.
    const NumberCase cases[] = {
        {"20", 20},
        {"-5", -5},
        {"999999999", 999999999},
        {"12abc", 12},
        {"abc", 0},
        {"4294967295", -1},
        {"99999999999", -1},  // too large for 32 bits: the largest value
        {std::string(64, '0') + "5", 0},
        {std::string(63, '0') + "5", 5},
    };
    for (const auto& number : cases) {
        const CIni ini = withValue(number.text);
        EXPECT_EQ(ini.GetInt("Key", 77), number.expected) << "value \"" << number.text << "\"";
    }
}

TEST_F(CIniTest, EmptyOrMissingValuesGiveTheDefault)
{
    const CIni empty = withValue("");
    // An empty value counts as missing for numbers and flags, so both flag defaults come back
    // unchanged.
    EXPECT_EQ(empty.GetInt("Key", 20), 20);
    EXPECT_TRUE(empty.GetBool("Key", true));
    EXPECT_FALSE(empty.GetBool("Key", false));
    EXPECT_EQ(empty.GetString("Key", "fallback"), "");  // an empty string is a value

    EXPECT_EQ(empty.GetInt("Other", 5), 5);
    EXPECT_EQ(empty.GetString("Other", "fallback"), "fallback");
    EXPECT_EQ(empty.GetString("Other"), "");

    // A file that does not exist reads like one with no keys.
    const CIni noFile(temp.file("missing.ini"));
    EXPECT_EQ(noFile.GetInt("Key", 20), 20);
    EXPECT_TRUE(noFile.GetBool("Key", true));
}

TEST_F(CIniTest, ReadsLikeTheWindowsProfileFunctions)
{
    writeFile(path,
              "; settings\n"
              "[Other]\n"
              "FilePath=/wrong/section\n"
              "[ options ]\n"
              "  filepath =  /home/u/Pass words.kvf  \n"
              "FilePath=/second/occurrence\n"
              "Quoted=\"  blanks kept  \"\n"
              "Single='x'\n"
              "Lonely=\"\n");
    const CIni ini(path);
    // Comment lines are skipped, and section and key names match in any case and with blanks
    // around them. Blanks around the value are trimmed, and the first occurrence of a key wins
    // over a later one.
    EXPECT_EQ(ini.GetString("FilePath"), "/home/u/Pass words.kvf");
    // One pair of matching outer quotes, double or single, is removed, and the blanks inside them
    // stay.
    EXPECT_EQ(ini.GetString("Quoted"), "  blanks kept  ");
    EXPECT_EQ(ini.GetString("Single"), "x");
    // A lone quote has no partner, so it is kept as the value.
    EXPECT_EQ(ini.GetString("Lonely"), "\"");
}

TEST_F(CIniTest, WritingCreatesTheFileWithTheOptionsSection)
{
    CIni ini(path);
    // Writing to a missing file creates it with an [Options] header and CRLF line ends, adding
    // each new key in the order written. A null text is written as an empty value.
    EXPECT_TRUE(ini.WriteInt("AskPassphraseTime", -3));
    EXPECT_TRUE(ini.WriteString("FilePath", "/home/u/a.kvf"));
    EXPECT_TRUE(ini.WriteString("BackupPath", static_cast<const char*>(nullptr)));
    EXPECT_EQ(readFile(path), "[Options]\r\nAskPassphraseTime=-3\r\nFilePath=/home/u/a.kvf\r\nBackupPath=\r\n");
    EXPECT_EQ(ini.GetInt("AskPassphraseTime", 0), -3);
}

// A file with mixed line ends ("\n" first, then "\r\r\n"): a stray carriage return is no part of a
// value, so writing another key (the file is written back with one line end) changes no value.
TEST_F(CIniTest, AStrayCarriageReturnIsNoPartOfAValue)
{
    writeFile(path, "; settings\n[Options]\n   FilePath = /home/u/a.kvf\r\r\nNumBackups=4\r\r\n");
    CIni ini(path);
    EXPECT_EQ(ini.GetString("FilePath"), "/home/u/a.kvf");
    ASSERT_TRUE(ini.WriteString("BackupPath", "a = b"));
    EXPECT_EQ(ini.GetString("FilePath"), "/home/u/a.kvf");
    EXPECT_EQ(ini.GetInt("NumBackups", 0), 4);
    EXPECT_EQ(ini.GetString("BackupPath"), "a = b");
}

TEST_F(CIniTest, WritingKeepsEveryOtherLineAndTheLineEnds)
{
    writeFile(path,
              "; kept comment\n"
              "[Options]\n"
              "NumBackups=5\n"
              "Extra=kept\n"
              "\n"
              "[Other]\n"
              "NumBackups=1\n");
    CIni ini(path);
    ASSERT_TRUE(ini.WriteInt("numbackups", 9));
    ASSERT_TRUE(ini.WriteString("FilePath", "/a"));
    // The existing key is replaced in its place under the spelling the caller passed. The new key
    // goes after the last line of Options and before the blank line. The other section and the
    // file's \n line ends stay untouched.
    EXPECT_EQ(readFile(path),
              "; kept comment\n"
              "[Options]\n"
              "numbackups=9\n"
              "Extra=kept\n"
              "FilePath=/a\n"
              "\n"
              "[Other]\n"
              "NumBackups=1\n");
}

TEST_F(CIniTest, StringsRoundTripIncludingBlanksAndQuotes)
{
    CIni ini(path);
    // Reading trims blanks and strips outer quotes, yet each value here must read back exactly. So
    // the written form has to keep leading and trailing blanks, outer quotes, the empty value and
    // non-ASCII bytes.
    for (const std::string value : {" leading", "trailing ", "\"quoted\"", "'single'", "a=b;c", "", "caffè/ü"}) {
        ASSERT_TRUE(ini.WriteString("Value", value));
        EXPECT_EQ(ini.GetString("Value", "default"), value);
    }
}

TEST_F(CIniTest, LineBreaksAreRefusedAndLeaveTheFileAlone)
{
    CIni ini(path);
    ASSERT_TRUE(ini.WriteString("FilePath", "/a"));
    const std::string before = readFile(path);
    // A line break in a value, or a line break or = in a key, would add or split lines in the
    // file. Each is refused, and nothing is written.
    EXPECT_FALSE(ini.WriteString("FilePath", "/a\nNumBackups=0"));
    EXPECT_FALSE(ini.WriteString("Bad\nKey", "x"));
    EXPECT_FALSE(ini.WriteString("Bad=Key", "x"));
    EXPECT_EQ(readFile(path), before);
}

TEST_F(CIniTest, AFileThatCannotBeWrittenReportsFalse)
{
    // The folder cannot be written, so the write fails, and the later read finds no file and gives
    // the default.
    CIni ini(test::unwritableFolder(temp) + "/kestrovaplus.ini");
    EXPECT_FALSE(ini.WriteInt("NumBackups", 3));
    EXPECT_EQ(ini.GetInt("NumBackups", 5), 5);
}

TEST_F(CIniTest, TheSettingsFileIsFoundInAnyMixOfCapitals)
{
    // With no file present, findIniFile gives nothing and iniFilePath falls back to the
    // all-lowercase name.
    EXPECT_EQ(findIniFile(temp.path()), std::nullopt);
    EXPECT_EQ(iniFilePath(temp.path()), temp.file("kestrovaplus.ini"));

    writeFile(temp.file("KestrovaPlus.INI"), "[Options]\n");
    // A name in any mix of capitals is found, and iniFilePath then names the file that is actually
    // there.
    EXPECT_EQ(findIniFile(temp.path()), temp.file("KestrovaPlus.INI"));
    EXPECT_EQ(iniFilePath(temp.path()), temp.file("KestrovaPlus.INI"));

    writeFile(temp.file("kestrovaplus.ini"), "[Options]\n");
    // With both spellings present, the all-lowercase one wins.
    EXPECT_EQ(findIniFile(temp.path()), temp.file("kestrovaplus.ini"));

    // A folder that does not exist gives nothing rather than an error.
    EXPECT_EQ(findIniFile(temp.file("no-such-folder")), std::nullopt);
}

}  // namespace
}  // namespace kestrova
