#include "repository/EventLog.h"

#include "repository/FileIO.h"
#include "repository/WriterLock.h"

#include <cstdio>
#include <filesystem>

namespace kestrova {

namespace {

// Characters of a text: code points when it is valid UTF-8, else bytes (a text written on a
// Windows-1252 system has one character per byte).
size_t characterCount(const std::string& text)
{
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++characters) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return text.size();
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return text.size();
        i += length;
    }
    return characters;
}

}  // namespace

std::string ctimeText(std::time_t time)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    if (!::localtime_r(&time, &local))
        return "";
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d\n", days[local.tm_wday % 7], months[local.tm_mon % 12],
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
    return text;
}

EventLog& EventLog::instance()
{
    static EventLog log;
    return log;
}

EventLog::EventLog(WallClock clock) : clock_(std::move(clock)) {}

void EventLog::open(const std::string& filePath, const std::string& passphrase)
{
    passphrase_ = passphrase;
    filePath_ = filePath;
    cipher_ = std::make_unique<Encrypt>(filePath, Cipher::TripleDes);
    if (display_)
        display_("");
}

void EventLog::openForRepository(const std::string& repositoryPath)
{
    open(logPathFor(repositoryPath), Passphrase);
}

bool EventLog::append(const std::string& message)
{
    if (filePath_.empty() || !cipher_ || characterCount(message) > MaxMessageLength)
        return false;
    try {
        // The whole log is read and written again: writers of the same log (the window, command
        // lines) take turns, or one of two lines would be lost. A lock that cannot be had does
        // not cost the line: it is written all the same.
        const WriterLock lock = WriterLock::acquire(filePath_);
        const std::string line = "[" + timeStamp(clock_ ? clock_() : systemTime()) + "] " + message + "\r\n";
        const std::string text = readAll() + line;
        if (!cipher_->encryptToFile(passphrase_, text)) {
            report(WriteErrorText, WriteErrorCaption);
            return false;
        }
        show(text);
        return true;
    } catch (const std::exception&) {
        report(WriteErrorText, WriteErrorCaption);
        return false;
    }
}

std::string EventLog::readAll()
{
    if (!cipher_ || filePath_.empty())
        return "";
    std::error_code error;
    if (!std::filesystem::exists(filePath_, error) && !error)
        return "";
    try {
        const auto ciphertext = readWholeFile(filePath_);
        if (!ciphertext)
            throw DecryptionError("cannot read " + filePath_);
        // The log is shown and searched as ordinary text; its lines name events, not secrets.
        return std::string(cipher_->decryptBytes(passphrase_, *ciphertext).view());
    } catch (const std::exception&) {
        report(ReadErrorText, ReadErrorCaption);
        return "";
    }
}

bool EventLog::erase()
{
    bool removed = true;
    if (!filePath_.empty()) {
        std::error_code error;
        std::filesystem::remove(filePath_, error);
        removed = !error;
    }
    show("");
    return removed;
}

void EventLog::report(const char* text, const char* caption)
{
    if (reporter_)
        reporter_->report({translateText(translate_, text), translateText(translate_, caption), MessageIcon::Error});
}

void EventLog::show(const std::string& text)
{
    if (display_)
        display_(text);
}

std::string EventLog::logPathFor(const std::string& repositoryPath)
{
    if (repositoryPath.empty())
        return "";
    const size_t slash = repositoryPath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Folders may hold dots, and a leading dot only hides the file: the cut is in the name proper.
    const size_t nameProper = repositoryPath.find_first_not_of('.', nameStart);
    const size_t dot = nameProper == std::string::npos ? std::string::npos : repositoryPath.find('.', nameProper);
    std::string logPath = (dot == std::string::npos ? repositoryPath : repositoryPath.substr(0, dot)) + ".kvl";
    // A repository that is itself named *.kvl must not be overwritten by its own log.
    if (logPath == repositoryPath)
        logPath += ".kvl";
    return logPath;
}

std::string EventLog::timeStamp(std::time_t time)
{
    const std::string text = ctimeText(time);
    return text.size() > 4 ? text.substr(3, text.size() - 4) : "";
}

}  // namespace kestrova
