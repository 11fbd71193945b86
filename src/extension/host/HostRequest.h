#pragma once

#include "fillerlink/PipeClient.h"

#include <functional>
#include <string>
#include <string_view>

namespace kestrova::dozi {

// One request of the extension, from its JSON text to the JSON reply: it is checked, turned into
// one exchange on the program's socket, and the socket's reply into JSON. Every failure becomes
// an error reply ({"ok":false,"error":CODE,"message":TEXT}); the request's "id" comes back in
// every reply once the request could be read.
class HostRequest {
public:
    // Starts the program when "show" finds it not running; true when it was started.
    using ProgramStart = std::function<bool()>;

    HostRequest(const fillerlink::PipeClient& socket, ProgramStart startProgram);

    // Safe to call from several threads at once: every call has its own exchange.
    std::string answer(std::string_view message) const;

    // The reply to a message too large to read.
    static std::string tooLargeReply();
    // What goes out instead of a reply that would exceed what the browser accepts.
    static std::string replyTooLargeReply();

private:
    const fillerlink::PipeClient& socket_;
    ProgramStart startProgram_;
};

}  // namespace kestrova::dozi
