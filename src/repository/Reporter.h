#pragma once

#include <string>
#include <vector>

namespace kestrova {

// How the core tells the user about a problem: the window shows a message box with this text,
// caption and icon; the command-line tool prints a line on standard error.
enum class MessageIcon { Error, Warning, Information, Question };

struct Report {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::Error;
};

class Reporter {
public:
    virtual ~Reporter() = default;
    virtual void report(const Report& report) = 0;
};

// Keeps every report; for callers that deal with them later, and for tests.
class CollectingReporter : public Reporter {
public:
    void report(const Report& report) override { reports.push_back(report); }
    std::vector<Report> reports;
};

}  // namespace kestrova
