#pragma once

#include <QString>

#include <ctime>
#include <string>

namespace kestrova::app {

// How the entry form shows an application's expiry ("DD/MM/YYYY HH:MM:SS", read by position).
struct ExpiryDisplay {
    enum class State {
        None,        // no expiry
        Unreadable,  // a year before 1901: nothing is shown
        Distant,     // more than 3 whole days left: the date, no warning
        Expiring,    // 0 to 3 whole days left: "EXPIRING IN n DAYS"
        Today,       // less than a day left and still the same calendar day: "EXPIRES TODAY"
        Expired,     // now is not before the expiry: "EXPIRED"
    };

    State state = State::None;
    std::time_t expiry = 0;  // the expiry as local time (not for None and Unreadable)
    long long daysLeft = 0;  // whole days from now to the expiry, truncated toward zero

    bool showsDate() const { return state != State::None && state != State::Unreadable; }
    bool showsWarning() const { return state == State::Expiring || state == State::Today || state == State::Expired; }
};

// Reads an expiry text against the time `now`.
ExpiryDisplay readExpiry(const std::string& expiry, std::time_t now);

// The warning of control 1183 in the current language: "EXPIRING IN" + " n " + "DAYS",
// "EXPIRES TODAY" or "EXPIRED"; empty when there is none.
QString expiryWarningText(const ExpiryDisplay& display);

}  // namespace kestrova::app
