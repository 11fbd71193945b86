/*
 * Answers the form filler's socket requests for the program. The PipeServer hands each request's
 * text to answer, which parses it, applies the locked rules and has the FillerHost act, then
 * returns the reply text.
 */
#include "fillerlink/AutoFillerIE.h"

#include "fillerlink/PipeProtocol.h"

namespace kestrova::fillerlink {

// The server's callback calls answer on this object, so host_ must be ready before the server can
// serve.
AutoFillerIE::AutoFillerIE(FillerHost& host, const std::string& socketPath)
    : host_(host), server_(socketPath, [this](std::string_view request) { return answer(request); })
{
}

std::string AutoFillerIE::answer(std::string_view request)
{
    const PipeRequest parsed = parseRequest(request);
    using Kind = PipeRequest::Kind;
    if (parsed.kind == Kind::Foreground) {
        // A concealed program still comes up, but not to the front.
        host_.bringWindowUp(!host_.isConcealed());
        return std::string(OkReply);
    }
    // Unrecognised and malformed requests get the plain OkReply, not an error.
    if (parsed.kind == Kind::Other || parsed.kind == Kind::Malformed)
        return std::string(OkReply);

    // A locked program acts on nothing: the get finds nothing, a capture hands its fields back.
    if (host_.isConcealed()) {
        host_.showLockedBalloon();
        switch (parsed.kind) {
        case Kind::Get: return loginReply("", "");
        case Kind::Set:
        // A locked program stores nothing; the sender gets its own user and password back.
        case Kind::Put: return loginReply(parsed.user, parsed.password);
        default: return std::string(OkReply);
        }
    }
    switch (parsed.kind) {
    case Kind::Finder:
        host_.showFinder(parsed.url);
        return std::string(OkReply);
    case Kind::Get: {
        const FillLogin login = host_.lookUp(parsed.url);
        return loginReply(login.user, login.password);
    }
    case Kind::Set:
    case Kind::Put:
        // Set and Put share capture, and the last argument tells them apart.
        host_.capture(parsed.url, parsed.user, parsed.password, parsed.kind == Kind::Put);
        return loginReply(parsed.user, parsed.password);
    default: return std::string(OkReply);
    }
}

}  // namespace kestrova::fillerlink
