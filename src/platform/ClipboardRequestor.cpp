#include "platform/ClipboardRequestor.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace kestrova::platform {

namespace {

// Replies of xcb are malloc'ed.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

// The deepest window under the pointer, starting at the root of the screen that holds it.
xcb_window_t windowUnderPointer(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return XCB_NONE;
    xcb_window_t window = screen->root;
    // Down through the children that hold the pointer; the depth of a window tree is small.
    for (int depth = 0; depth < 64; ++depth) {
        auto reply = owned(xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr));
        if (!reply)
            return XCB_NONE;
        if (depth == 0 && !reply->same_screen)
            window = reply->root;
        if (reply->child == XCB_NONE)
            return window;
        window = reply->child;
    }
    return window;
}

}  // namespace

std::optional<std::uint32_t> x11SelectionRequestor(const void* event)
{
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    // The top bit marks events another client sent; a request sent that way is still a request.
    if (!generic || (generic->response_type & 0x7f) != XCB_SELECTION_REQUEST)
        return std::nullopt;
    return static_cast<const xcb_selection_request_event_t*>(event)->requestor;
}

bool x11WindowOfFocusedClient(void* connection, std::uint32_t window)
{
    auto* x = static_cast<xcb_connection_t*>(connection);
    if (!x || xcb_connection_has_error(x) || window == XCB_NONE)
        return false;
    auto focus = owned(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    if (!focus)
        return false;
    xcb_window_t focused = focus->focus;
    if (focused == XCB_NONE || focused == XCB_INPUT_FOCUS_POINTER_ROOT)
        focused = windowUnderPointer(x);
    if (focused == XCB_NONE)
        return false;
    const std::uint32_t clientBits = ~xcb_get_setup(x)->resource_id_mask;
    return (focused & clientBits) == (window & clientBits);
}

}  // namespace kestrova::platform
