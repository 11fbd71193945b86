/*
 * Checks UserSettingsFile, which keeps named settings as Name=value lines in a text file, with
 * strings in double quotes and numbers bare. Each test works on a file in its own temporary
 * directory. A test either writes raw text and opens it, or sets values and saves, then reads the
 * values or the file text back. A value that is malformed, or read as the other kind, comes back
 * as nullopt. Saving rewrites known lines in place, appends new names at the end and leaves every
 * other line alone.
 */
#include "settings/UserSettingsFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/TempDir.h"

namespace kestrova {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Each test gets a fresh temporary directory; the settings file in it does not exist until a test
// writes or saves it.
class UserSettingsFileTest : public ::testing::Test {
protected:
    TempDir temp;
    std::string path = temp.file("Kestrova.conf");

    // Writes the given text and opens it; if opening fails, the expectation records the failure
    // and a newly created file is returned, so the test goes on instead of dereferencing an empty
    // optional.
    UserSettingsFile opened(const std::string& text)
    {
        writeFile(path, text);
        auto file = UserSettingsFile::open(path);
        EXPECT_TRUE(file.has_value());
        return file ? *file : UserSettingsFile::create(path);
    }
};

TEST_F(UserSettingsFileTest, AMissingFileCannotBeOpened)
{
    EXPECT_FALSE(UserSettingsFile::open(path).has_value());
}

TEST_F(UserSettingsFileTest, ValuesRoundTripThroughTheFile)
{
    auto file = UserSettingsFile::create(path);
    // Holds a backslash, inner quotes, a newline, a CR/LF pair and trailing blanks; all of them
    // must survive quoting and escaping unchanged.
    const std::string awkward = "C:\\odd \"name\"\nline two\r\n  ";
    file.setString("FilePath", awkward);
    file.setString("Empty", "");
    file.setNumber("NumBackups", 5);
    file.setNumber("AskPassphraseTime", 999999999);
    file.setNumber("Negative", -2);
    ASSERT_TRUE(file.save());

    // The saved file must be readable and writable by its owner only, with no group or other bits.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const auto reread = UserSettingsFile::open(path);
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->readString("FilePath"), awkward);
    EXPECT_EQ(reread->readString("Empty"), "");
    EXPECT_EQ(reread->readNumber("NumBackups"), 5u);
    EXPECT_EQ(reread->readNumber("AskPassphraseTime"), 999999999u);
    // readNumber yields an unsigned value, so -2 comes back as its 32-bit pattern; the cast to
    // int32_t recovers it.
    EXPECT_EQ(static_cast<std::int32_t>(*reread->readNumber("Negative")), -2);
    EXPECT_EQ(reread->readNumber("Missing"), std::nullopt);
    EXPECT_EQ(reread->readString("Missing"), std::nullopt);
}

TEST_F(UserSettingsFileTest, AValueOfTheWrongKindCountsAsMissing)
{
    const auto file = opened(
        "Number=5\n"
        "Text=\"5\"\n"
        "Bare=plain words\n"
        "TooLarge=4294967296\n"
        "Largest=4294967295\n"
        "TooSmall=-2147483649\n"
        "Trailing=5x\n"
        "Plus=+5\n"
        "Unterminated=\"abc\n"
        "BadEscape=\"a\\qb\"\n"
        "InnerQuote=\"a\"b\"\n");
    // The accepted numbers run from -2147483648 to 4294967295: TooLarge and TooSmall are each one
    // past those ends, and a sign or trailing letters reject the value.
    EXPECT_EQ(file.readNumber("Number"), 5u);
    EXPECT_EQ(file.readString("Number"), std::nullopt);
    EXPECT_EQ(file.readString("Text"), "5");
    EXPECT_EQ(file.readNumber("Text"), std::nullopt);
    EXPECT_EQ(file.readNumber("Largest"), 4294967295u);
    // Each of these lines is neither a number nor a string, so both readers give nullopt.
    for (const char* name : {"Bare", "TooLarge", "TooSmall", "Trailing", "Plus", "Unterminated", "BadEscape", "InnerQuote"}) {
        EXPECT_EQ(file.readNumber(name), std::nullopt) << name;
        EXPECT_EQ(file.readString(name), std::nullopt) << name;
    }
}

TEST_F(UserSettingsFileTest, NamesIgnoreCaseAndBlanksAroundTheSign)
{
    // Blanks around the name and the equals sign, trailing blanks and a CR before the newline are
    // all ignored.
    const auto file = opened("  numbackups = 7 \r\nFILEPATH=\"/x\"\n");
    EXPECT_EQ(file.readNumber("NumBackups"), 7u);
    EXPECT_EQ(file.readString("FilePath"), "/x");
}

TEST_F(UserSettingsFileTest, RewritingKeepsOtherLinesAndChangesValuesInPlace)
{
    auto file = opened(
        "# my notes\n"
        "ExePath=\"/opt/kestrova\"\n"
        "\n"
        "numbackups=1\n"
        "Unknown=42\n");
    file.setNumber("NumBackups", 3);
    file.setString("FilePath", "/a.kvf");
    ASSERT_TRUE(file.save());
    // The numbackups line is replaced where it stood and takes the spelling passed to setNumber;
    // FilePath had no line, so it is appended last.
    EXPECT_EQ(readFile(path),
              "# my notes\n"
              "ExePath=\"/opt/kestrova\"\n"
              "\n"
              "NumBackups=3\n"
              "Unknown=42\n"
              "FilePath=\"/a.kvf\"\n");
}

}  // namespace
}  // namespace kestrova
