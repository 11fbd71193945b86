#pragma once

#include <cstdint>
#include <optional>

namespace kestrova::platform {

// The X11 side of a request for a selection (the clipboard or the primary selection): which
// program asks, and whether that program is the one the user works in.
//
// A request names the requestor's window. X gives every client a range of resource ids that share
// one base (the id without the bits of the server's resource id mask), so the base of a window id
// tells which client made the window. A user's paste comes from the client that holds the input
// focus; when the focus follows the pointer (PointerRoot, or no focus at all) it is the client
// whose window is under the pointer.

// The requestor window of an X event (an xcb_generic_event_t) when it is a SelectionRequest.
std::optional<std::uint32_t> x11SelectionRequestor(const void* event);

// Whether `window` was made by the client that holds the input focus of the X connection
// `connection` (an xcb_connection_t) — or, when the focus follows the pointer, by the client of
// the window under the pointer.
bool x11WindowOfFocusedClient(void* connection, std::uint32_t window);

}  // namespace kestrova::platform
