/*
 * Finds the repository's applications whose expiration has passed. expirationTime cuts the
 * fixed-layout date text into fields at set offsets, reads each field with the lenient numberAt
 * and passes them to mktime as local time. expiredApplications calls it for each application with
 * a non-empty expiration, keeps those earlier than the limit and sorts them by time.
 */
#include "tools/ExpiredList.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace kestrova {

namespace {

// The decimal number at the start of text[from, from + count): blanks, an optional sign, digits.
// Anything unreadable or missing is 0; a value beyond int saturates.
int numberAt(const std::string& text, std::size_t from, std::size_t count = std::string::npos)
{
    if (from >= text.size())
        return 0;
    // A count of npos takes the rest of the text, which is how the seconds field reads to the end.
    const std::string part = text.substr(from, count);
    std::size_t at = 0;
    while (at < part.size() && std::isspace(static_cast<unsigned char>(part[at])))
        ++at;
    bool negative = false;
    if (at < part.size() && (part[at] == '+' || part[at] == '-'))
        negative = part[at++] == '-';
    long long value = 0;
    for (; at < part.size() && std::isdigit(static_cast<unsigned char>(part[at])); ++at)
        value = std::min<long long>(value * 10 + (part[at] - '0'), INT_MAX + 1LL);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

std::time_t expirationTime(const std::string& text)
{
    std::tm local{};
    local.tm_mday = numberAt(text, 0, 2);
    // mktime normalises out-of-range fields, so a month text "00" gives tm_mon -1, which is
    // December of the year before.
    local.tm_mon = numberAt(text, 3, 2) - 1;
    local.tm_year = numberAt(text, 6, 4) - 1900;
    local.tm_hour = numberAt(text, 11, 2);
    local.tm_min = numberAt(text, 14, 2);
    local.tm_sec = numberAt(text, 17);
    local.tm_isdst = -1;  // the system decides whether daylight saving applies
    return std::mktime(&local);
}

std::vector<ExpiredItem> expiredApplications(const PasswordMap& repository, std::optional<std::time_t> reference)
{
    // The clock is read once, so every application is compared against the same moment.
    const std::time_t limit = reference.value_or(std::time(nullptr));
    std::vector<ExpiredItem> items;
    for (const std::string& name : repository.names()) {
        ApplicationValues values = repository.getApplication(name);
        if (values.expiration.empty())
            continue;
        const std::time_t expires = expirationTime(values.expiration);
        // The comparison is strict, so an expiration equal to the limit is not listed.
        if (expires < limit)
            items.push_back({name, std::move(values), expires});
    }
    // stable_sort keeps the table's order among equal times.
    std::stable_sort(items.begin(), items.end(),
                     [](const ExpiredItem& a, const ExpiredItem& b) { return a.expirationTime < b.expirationTime; });
    return items;
}

}  // namespace kestrova
