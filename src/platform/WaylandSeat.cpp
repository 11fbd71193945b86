/*
 * Opens a short-lived connection to the Wayland compositor and asks whether it announces a seat
 * global, then uses that answer before startup to choose Qt's compose input context. The registry
 * listener writes into a bool owned by the caller, and that bool only lives for one round trip.
 */
#include "platform/WaylandSeat.h"

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

namespace kestrova::platform {

namespace {

void noteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t)
{
    // Only the interface name is compared, and the flag is only ever set to true, never cleared.
    if (std::strcmp(interface, wl_seat_interface.name) == 0)
        *static_cast<bool*>(data) = true;
}

void forgetGlobal(void*, wl_registry*, uint32_t) {}

const wl_registry_listener RegistryListener{noteGlobal, forgetGlobal};

}  // namespace

std::optional<bool> waylandCompositorHasSeat()
{
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    // This is checked first because wl_display_connect(nullptr) would otherwise fall back to a
    // default socket name.
    if (!socket || !*socket)
        return std::nullopt;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return std::nullopt;
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &seat);
    // One round trip: the compositor announces every global it offers in answer to the registry.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    // A failed round trip leaves the flag unreliable, so it reports no answer rather than false.
    if (!answered)
        return std::nullopt;
    return seat;
}

void avoidInputMethodWithoutSeat()
{
    const char* chosen = std::getenv("QT_IM_MODULE");
    if (chosen && *chosen)
        return;
    // The comparison with false lets std::nullopt (no compositor, or no answer) leave the variable
    // alone; only a definite "no seat" sets it.
    if (waylandCompositorHasSeat() == false)
        ::setenv("QT_IM_MODULE", "compose", 1);
}

}  // namespace kestrova::platform
