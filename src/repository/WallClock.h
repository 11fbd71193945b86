#pragma once

#include <ctime>
#include <functional>

namespace kestrova {

// The current time; tests give a fixed one.
using WallClock = std::function<std::time_t()>;

// The time of the system clock: the clock the program runs with.
std::time_t systemTime();

}  // namespace kestrova
