#pragma once

#include "repository/Encrypt.h"
#include "repository/MessageText.h"
#include "repository/Reporter.h"
#include "repository/WallClock.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>

namespace kestrova {

// The C runtime's ctime/asctime text of a local time as Windows writes it, with a two-digit,
// zero-padded day: "Wed Jun 03 16:43:41 2009\n".
std::string ctimeText(std::time_t time);

// The encrypted event log of the open repository: a text of lines "[" + time stamp + "] " +
// message + CR LF, kept in a file beside the repository in the TripleDES form of Encrypt with
// the fixed log passphrase. The whole file is rewritten on every append. The program uses the
// one process-wide instance; tests make their own.
class EventLog {
public:
    static constexpr const char* Passphrase = "Qm7rTx2LpVb9cNe";
    static constexpr size_t MaxMessageLength = 200;

    // Receives the whole log text after every append; "" when the view is to be cleared.
    using Display = std::function<void(const std::string& text)>;

    static EventLog& instance();

    explicit EventLog(WallClock clock = systemTime);
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Starts logging to `filePath` (empty: logging off) with `passphrase`; clears the display.
    // The file itself is not touched.
    void open(const std::string& filePath, const std::string& passphrase);
    // Opens the log that belongs to a repository file, with the log passphrase.
    void openForRepository(const std::string& repositoryPath);

    // Adds a time-stamped line and shows the new text. Does nothing (false) when logging is off
    // or the message is longer than MaxMessageLength characters. A log that cannot be read is
    // reported and replaced by one that starts with the new line; a failed write is reported
    // ("Error writing log") and the line is lost (false).
    bool append(const std::string& message);

    // The decrypted log; "" before the first open or when there is no log file yet. A log that
    // cannot be read or decrypted is reported ("Error reading log") and gives "".
    std::string readAll();

    // Deletes the log file and clears the display; the log starts again with the next append.
    // False when there was a file and it could not be deleted.
    bool erase();

    const std::string& filePath() const { return filePath_; }
    void setDisplay(Display display) { display_ = std::move(display); }
    // Where the two error boxes go; none: they are dropped.
    void setReporter(Reporter* reporter) { reporter_ = reporter; }
    // The language of the error boxes; none: English.
    void setTranslate(TranslateFunction translate) { translate_ = std::move(translate); }
    void setClock(WallClock clock) { clock_ = std::move(clock); }

    // The log file of a repository: the repository path with its file name cut before the
    // name's first "." (a leading dot belongs to the name), followed by ".kvl"; a name without
    // such a "." gets ".kvl" appended. "" for a repository without a path.
    static std::string logPathFor(const std::string& repositoryPath);
    // The time stamp of a line: the ctime text without the weekday and the newline,
    // " Jun 03 16:43:41 2009" (it begins with a blank).
    static std::string timeStamp(std::time_t time);

    static constexpr const char* ReadErrorText = "Error reading log";
    static constexpr const char* ReadErrorCaption = "Decryption Error";
    static constexpr const char* WriteErrorText = "Error writing log";
    static constexpr const char* WriteErrorCaption = "Encryption Error";

private:
    void report(const char* text, const char* caption);
    void show(const std::string& text);

    std::string passphrase_;
    std::string filePath_;
    std::unique_ptr<Encrypt> cipher_;
    Display display_;
    Reporter* reporter_ = nullptr;
    TranslateFunction translate_;
    WallClock clock_;
};

}  // namespace kestrova
