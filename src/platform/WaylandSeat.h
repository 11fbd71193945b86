#pragma once

#include <optional>

namespace kestrova::platform {

// Whether the Wayland compositor of WAYLAND_DISPLAY offers a seat (keyboard and pointer); nothing
// when there is no compositor to ask.
std::optional<bool> waylandCompositorHasSeat();

// Qt's Wayland input method reaches for the seat's text input whenever a text field draws its
// cursor, and on a compositor without a seat it crashes there (Qt 6.4). Before the application
// starts, this names Qt's compose input context (which needs no seat) for such a compositor,
// unless QT_IM_MODULE already names one; on any other desktop it changes nothing.
void avoidInputMethodWithoutSeat();

}  // namespace kestrova::platform
