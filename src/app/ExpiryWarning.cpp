/*
 * Turns an expiry text into a display state measured against a given time, then into the
 * translated warning. readExpiry checks the year field, converts the text with expirationTime,
 * counts whole days left and picks one state. expiryWarningText maps that state to the text of the
 * warning.
 */
#include "app/ExpiryWarning.h"

#include "app/MainWindowTexts.h"
#include "tools/ExpiredList.h"

#include <cstdlib>

namespace kestrova::app {
namespace {

constexpr long long SecondsPerDay = 86400;
constexpr int FirstShownYear = 1901;
constexpr long long LastDaysOfWarning = 3;

// The year field (characters 7 to 10), read as a decimal number like the other fields.
long yearOf(const std::string& expiry)
{
    // A text of six characters or fewer has no year field and reads as year 0, so it is
    // Unreadable; strtol also gives 0 when the field starts with no digits. For "15/03/2030
    // 10:00:00" the field is "2030".
    if (expiry.size() <= 6)
        return 0;
    return std::strtol(expiry.substr(6, 4).c_str(), nullptr, 10);
}

bool sameCalendarDay(std::time_t a, std::time_t b)
{
    std::tm first{};
    std::tm second{};
    // If either conversion fails, the days count as different, so a zero-day expiry becomes
    // Expiring ("EXPIRING IN 0 DAYS") rather than Today.
    if (!::localtime_r(&a, &first) || !::localtime_r(&b, &second))
        return false;
    return first.tm_year == second.tm_year && first.tm_yday == second.tm_yday;
}

}  // namespace

ExpiryDisplay readExpiry(const std::string& expiry, std::time_t now)
{
    ExpiryDisplay display;
    if (expiry.empty())
        return display;
    if (yearOf(expiry) < FirstShownYear) {
        display.state = ExpiryDisplay::State::Unreadable;
        return display;
    }
    display.expiry = expirationTime(expiry);
    // Integer division truncates: 30 hours left is 108000 / 86400 = 1 day, and 20 hours left is 0.
    display.daysLeft = (static_cast<long long>(display.expiry) - static_cast<long long>(now)) / SecondsPerDay;
    // Expired is tested first, so a past expiry never reaches Today or Expiring. With 20 hours
    // left that cross midnight, daysLeft is 0 but the calendar days differ, so the state is
    // Expiring.
    if (now >= display.expiry)
        display.state = ExpiryDisplay::State::Expired;
    else if (display.daysLeft == 0 && sameCalendarDay(now, display.expiry))
        display.state = ExpiryDisplay::State::Today;
    else if (display.daysLeft <= LastDaysOfWarning)
        display.state = ExpiryDisplay::State::Expiring;
    else
        display.state = ExpiryDisplay::State::Distant;
    return display;
}

QString expiryWarningText(const ExpiryDisplay& display)
{
    switch (display.state) {
    case ExpiryDisplay::State::Expiring:
        return translated("EXPIRING IN") + QStringLiteral(" %1 ").arg(display.daysLeft) + translated("DAYS");
    case ExpiryDisplay::State::Today: return translated("EXPIRES TODAY");
    case ExpiryDisplay::State::Expired: return translated("EXPIRED");
    default: return {};
    }
}

}  // namespace kestrova::app
