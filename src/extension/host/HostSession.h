#pragma once

#include "extension/host/HostRequest.h"

#include <cstddef>

namespace kestrova::dozi {

// How many requests of one browser port run at once; further ones wait for a free slot.
inline constexpr std::size_t MaxConcurrentRequests = 32;

// Serves the browser's port: reads framed requests from `input` until it closes, answers each on
// a thread of its own (a "set" waits for the program's user while later requests go on) and
// writes each reply to `output` as soon as it is ready, one whole message at a time. Returns
// when the input has closed and every reply has been written (or could not be).
void serveNativeMessages(int input, int output, const HostRequest& requests,
                         std::size_t maxConcurrent = MaxConcurrentRequests);

}  // namespace kestrova::dozi
