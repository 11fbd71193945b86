#pragma once

#include <cstdint>
#include <optional>

namespace kestrova::platform {

// Seconds since the last key press or pointer movement anywhere on an X display (an X11 Display*),
// as the X screen-saver extension counts them; nothing when the display does not offer it.
std::optional<std::uint32_t> x11IdleSeconds(void* display);

}  // namespace kestrova::platform
