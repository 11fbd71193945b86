/*
 * Reads the system clock through std::time, in whole seconds.
 */
#include "repository/WallClock.h"

namespace kestrova {

std::time_t systemTime()
{
    return std::time(nullptr);
}

}  // namespace kestrova
