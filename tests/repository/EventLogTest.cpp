/*
 * Tests the encrypted event log kept beside a repository file. Each line is stamped with a
 * ctime-style time and stored in the TripleDES form under the shared log passphrase; the tests
 * read it back through an independent reference decryptor. The EventLogFile fixture wires a
 * settable clock, a CollectingReporter and a display callback into a log opened on a temporary
 * file. Other cases cover the log path derived from a repository path, the 200-character message
 * limit, damaged or foreign logs, failed writes, translated error boxes, and erasing.
 */
#include "LegacyEnvelopeReference.h"
#include "repository/EventLog.h"
#include "support/LocalTime.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using kestrova::CollectingReporter;
using kestrova::EventLog;
using kestrova::MessageIcon;
using kestrova::test::readFile;
using kestrova::test::referenceLegacyDecrypt;
using kestrova::test::referenceLegacyEncrypt;
using kestrova::test::localTime;
using kestrova::test::TempDir;
using kestrova::test::writeFile;

namespace {

// A log on a temporary file with a settable clock, a collecting reporter and a recorded display.
class EventLogFile : public ::testing::Test {
protected:
    // Reporter and display are set before open, so the view-clearing display that open triggers is
    // recorded. shown is then emptied so every test starts with no recorded displays.
    EventLogFile()
    {
        log.setReporter(&reporter);
        log.setDisplay([this](const std::string& text) { shown.push_back(text); });
        log.open(path, EventLog::Passphrase);
        shown.clear();
    }

    // The log file decrypted independently of the program's cipher library.
    std::string decryptedFile() const
    {
        // The reference decryptor returns no value when the bytes are not in the expected form.
        // That fails the expectation, and an empty string is returned.
        const auto text = referenceLegacyDecrypt(EventLog::Passphrase, readFile(path));
        EXPECT_TRUE(text.has_value()) << "the log is not in the TripleDES form with the log passphrase";
        return text.value_or("");
    }

    // Members initialise in declaration order, so dir exists before path is built from it, and
    // path and now exist before log.
    TempDir dir;
    std::string path = dir.file("Family.kvl");
    std::time_t now = localTime(2009, 6, 3, 16, 43, 41);
    // The clock lambda reads now through this, so a test moves the timestamp by assigning now
    // before calling append.
    EventLog log{[this] { return now; }};
    CollectingReporter reporter;
    std::vector<std::string> shown;
};

}  // namespace

TEST(EventLogText, TimeStampsAreCtimeWithAZeroPaddedDay)
{
    struct Case {
        std::time_t time;
        const char* ctime;
    };
    const Case cases[] = {
        {localTime(2009, 6, 3, 16, 43, 41), "Wed Jun 03 16:43:41 2009\n"},
        {localTime(2020, 1, 1, 0, 0, 0), "Wed Jan 01 00:00:00 2020\n"},
        {localTime(1999, 12, 31, 23, 59, 59), "Fri Dec 31 23:59:59 1999\n"},
        {localTime(2024, 2, 29, 9, 5, 7), "Thu Feb 29 09:05:07 2024\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kestrova::ctimeText(c.time), c.ctime);
        // timeStamp is 21 characters of the ctime text starting at index 3. That drops the weekday
        // and the newline but keeps the leading space: "Wed Jun 03 16:43:41 2009\n" gives " Jun 03
        // 16:43:41 2009". ctimeText pads the day with a zero, unlike the C library's space.
        EXPECT_EQ(EventLog::timeStamp(c.time), std::string(c.ctime).substr(3, 21));
    }
    EXPECT_EQ(EventLog::timeStamp(localTime(2009, 6, 3, 16, 43, 41)), " Jun 03 16:43:41 2009");
}

TEST(EventLogText, LogFileBelongsToOneRepository)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ann/Family.kvf", "/home/ann/Family.kvl"},
        {"/home/ann/my.data/Family.kvf", "/home/ann/my.data/Family.kvl"},  // dots in folders do not count
        {"/home/ann/Family.old.kvf", "/home/ann/Family.kvl"},             // the name is cut at its first dot
        {"/home/ann/Family", "/home/ann/Family.kvl"},                     // no dot: ".kvl" appended
        {"/home/a.b/Family", "/home/a.b/Family.kvl"},
        {"Family.kvf", "Family.kvl"},
        {"/home/ann/.hidden.kvf", "/home/ann/.hidden.kvl"},  // a leading dot is part of the name
        {"/home/ann/.kvf", "/home/ann/.kvf.kvl"},
        {"/home/ann/Family.kvl", "/home/ann/Family.kvl.kvl"},  // never the repository itself
        {"", ""},                                              // new, unnamed repository: logging off
    };
    // In the last path component, the name is cut at its first dot after position 0 and ".kvl" is
    // appended; an empty repository path gives an empty log path.
    for (const auto& [repository, log] : cases)
        EXPECT_EQ(EventLog::logPathFor(repository), log) << repository;
}

TEST(EventLogProcess, HasOneInstance)
{
    // instance hands out the same object on each call.
    EXPECT_EQ(&EventLog::instance(), &EventLog::instance());
}

TEST_F(EventLogFile, AppendAddsStampedLinesInTheTripleDesFormWithTheLogPassphrase)
{
    // A line is "[" + timestamp + "] " + message + CRLF; the message keeps its trailing space.
    ASSERT_TRUE(log.append("BEGIN: Kestrova is successfully starded "));
    const std::string first = "[ Jun 03 16:43:41 2009] BEGIN: Kestrova is successfully starded \r\n";
    EXPECT_EQ(decryptedFile(), first);

    now = localTime(2009, 6, 3, 16, 50, 2);
    ASSERT_TRUE(log.append("EXIT: Usual exit"));
    const std::string both = first + "[ Jun 03 16:50:02 2009] EXIT: Usual exit\r\n";
    EXPECT_EQ(decryptedFile(), both);
    EXPECT_EQ(log.readAll(), both);

    // The display gets the whole text after each append.
    EXPECT_EQ(shown, (std::vector<std::string>{first, both}));
    EXPECT_TRUE(reporter.reports.empty());
    // The log file is created readable and writable by its owner only.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(EventLogFile, ExtendsALogWrittenElsewhereWithTheSamePassphrase)
{
    // Every log shares the passphrase, so a log of another repository put here is read and extended.
    const std::string other = "[ Jan 01 10:00:00 2008] Repository Saved.\r\n";
    writeFile(path, referenceLegacyEncrypt(EventLog::Passphrase, other, "12345678"));
    EXPECT_EQ(log.readAll(), other);
    // The new line goes after the foreign one, stamped by the fixture's clock.
    ASSERT_TRUE(log.append("Repository Locked"));
    EXPECT_EQ(decryptedFile(), other + "[ Jun 03 16:43:41 2009] Repository Locked\r\n");
}

TEST_F(EventLogFile, MessagesUpTo200CharactersAreWritten)
{
    const std::string longest(200, 'x');
    // 201 characters are refused before any file is created. Refused appends never reach the
    // display, which is why only two displays are counted.
    EXPECT_FALSE(log.append(longest + "x"));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(log.append(longest));

    // Characters, not bytes: 200 two-byte letters fit, 201 do not.
    std::string accented;
    for (int i = 0; i < 200; ++i)
        accented += "\xC3\xA9";
    EXPECT_TRUE(log.append(accented));
    EXPECT_FALSE(log.append(accented + "\xC3\xA9"));
    EXPECT_EQ(decryptedFile(), "[ Jun 03 16:43:41 2009] " + longest + "\r\n" + "[ Jun 03 16:43:41 2009] " + accented + "\r\n");
    EXPECT_EQ(shown.size(), 2u);
}

TEST(EventLogOff, NothingIsLoggedWithoutAPath)
{
    TempDir dir;
    const auto before = std::filesystem::current_path();
    // An empty working directory makes any file written under a relative or empty path show up in
    // the is_empty check. The previous directory is restored at the end.
    std::filesystem::current_path(dir.path());
    EventLog log;
    int displayed = 0;
    log.setDisplay([&](const std::string&) { ++displayed; });
    EXPECT_FALSE(log.append("Repository Saved."));  // never opened
    EXPECT_EQ(log.readAll(), "");
    log.open("", EventLog::Passphrase);  // a new, unnamed repository
    EXPECT_EQ(displayed, 1);            // opening clears the view
    EXPECT_FALSE(log.append("Repository Saved."));
    EXPECT_EQ(log.readAll(), "");
    EXPECT_EQ(displayed, 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    std::filesystem::current_path(before);
}

TEST_F(EventLogFile, OpeningClearsTheViewAndLeavesTheFile)
{
    ASSERT_TRUE(log.append("Repository Saved."));
    const std::string bytes = readFile(path);
    shown.clear();
    // openForRepository derives the path through logPathFor, so Family.kvf maps to the fixture's
    // Family.kvl.
    log.openForRepository(dir.file("Family.kvf"));
    EXPECT_EQ(log.filePath(), path);
    // Opening shows an empty text rather than the file's content and leaves the file bytes as they
    // were.
    EXPECT_EQ(shown, std::vector<std::string>{""});
    EXPECT_EQ(readFile(path), bytes);
    EXPECT_EQ(log.readAll(), "[ Jun 03 16:43:41 2009] Repository Saved.\r\n");
}

TEST_F(EventLogFile, DamagedLogIsReportedOnEachAppendAndReplaced)
{
    writeFile(path, "this is not a log");
    // readAll reports the decryption failure once and returns an empty text.
    EXPECT_EQ(log.readAll(), "");
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].text, "Error reading log");
    EXPECT_EQ(reporter.reports[0].caption, "Decryption Error");
    EXPECT_EQ(reporter.reports[0].icon, MessageIcon::Error);

    reporter.reports.clear();
    // The damage is reported again on append, and the log is rewritten holding only the new line.
    ASSERT_TRUE(log.append("Detected User Inactivity"));
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].text, "Error reading log");
    EXPECT_EQ(decryptedFile(), "[ Jun 03 16:43:41 2009] Detected User Inactivity\r\n");

    // A log written with another passphrase counts as damaged too.
    writeFile(path, referenceLegacyEncrypt("another passphrase", "[ x] y\r\n", "abcdefgh"));
    reporter.reports.clear();
    EXPECT_EQ(log.readAll(), "");
    EXPECT_EQ(reporter.reports.size(), 1u);
}

TEST_F(EventLogFile, FailedWriteIsReportedAndTheLineLost)
{
    // Reading a log in a missing folder finds no file and reports nothing, while writing to it
    // fails and reports an error.
    log.open(dir.file("missing-folder/Family.kvl"), EventLog::Passphrase);
    shown.clear();
    EXPECT_EQ(log.readAll(), "");  // no file yet: not an error
    EXPECT_TRUE(reporter.reports.empty());
    EXPECT_FALSE(log.append("Repository Saved."));
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].text, "Error writing log");
    EXPECT_EQ(reporter.reports[0].caption, "Encryption Error");
    EXPECT_EQ(reporter.reports[0].icon, MessageIcon::Error);
    // A failed append does not update the display.
    EXPECT_TRUE(shown.empty());

    // The boxes speak the program's language.
    log.setTranslate([](const std::string& text) { return "tr:" + text; });
    reporter.reports.clear();
    log.append("Repository Saved.");
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].text, "tr:Error writing log");
    EXPECT_EQ(reporter.reports[0].caption, "tr:Encryption Error");
}

TEST_F(EventLogFile, EraseStartsTheLogAgain)
{
    ASSERT_TRUE(log.append("Repository Saved."));
    ASSERT_TRUE(log.append("Repository Locked"));
    shown.clear();
    // erase removes the file and shows an empty view. A second erase with no file left still
    // succeeds.
    EXPECT_TRUE(log.erase());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(shown, std::vector<std::string>{""});
    EXPECT_EQ(log.readAll(), "");
    EXPECT_TRUE(log.erase());  // nothing left to erase is fine

    now = localTime(2010, 2, 1, 8, 0, 0);
    // The next append recreates the file with only its own line.
    ASSERT_TRUE(log.append("TrayIcon passphrase successfully entered."));
    EXPECT_EQ(decryptedFile(), "[ Feb 01 08:00:00 2010] TrayIcon passphrase successfully entered.\r\n");
    EXPECT_TRUE(reporter.reports.empty());
}
