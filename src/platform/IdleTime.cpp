/*
 * Reads how long an X display has been idle through the screen-saver extension, checking first
 * that the server offers it.
 */
#include "platform/IdleTime.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace kestrova::platform {

std::optional<std::uint32_t> x11IdleSeconds(void* display)
{
    auto* x = static_cast<Display*>(display);
    int eventBase = 0;
    int errorBase = 0;
    if (!x || !XScreenSaverQueryExtension(x, &eventBase, &errorBase))
        return std::nullopt;
    XScreenSaverInfo info{};
    if (!XScreenSaverQueryInfo(x, DefaultRootWindow(x), &info))
        return std::nullopt;
    // The extension counts milliseconds, and the division truncates: 1999 ms gives 1 second.
    return static_cast<std::uint32_t>(info.idle / 1000);
}

}  // namespace kestrova::platform
