#pragma once

#include "repository/PasswordMap.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// An application whose expiration has passed: a copy of its values and the expiration as a time.
struct ExpiredItem {
    std::string name;
    ApplicationValues values;
    std::time_t expirationTime = 0;
};

// Reads an expiration text "DD/MM/YYYY HH:MM:SS" by position (day in characters 1-2, month 4-5,
// year 7-10, hour 12-13, minute 15-16, second from 18 on), each part as a lenient decimal number
// (leading blanks and a sign allowed, reading stops at the first other character, a missing or
// unreadable part is 0), as local time with the system's daylight-saving rule.
std::time_t expirationTime(const std::string& text);

// The applications with a non-empty expiration strictly before `reference` (now when none is given),
// earliest first; applications expiring at the same moment keep the table's order.
std::vector<ExpiredItem> expiredApplications(const PasswordMap& repository,
                                             std::optional<std::time_t> reference = std::nullopt);

}  // namespace kestrova
