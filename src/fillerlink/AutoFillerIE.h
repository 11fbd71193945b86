#pragma once

#include "fillerlink/LoginLookup.h"
#include "fillerlink/PipeServer.h"

#include <string>
#include <string_view>

namespace kestrova::fillerlink {

// What the form filler's requests ask of the program. The server calls these on its own thread,
// one request at a time; the program carries each out where its window lives and returns when it
// is done (a capture returns after the user has answered).
class FillerHost {
public:
    virtual ~FillerHost() = default;

    // Whether the window must not show anything of the repository (locked, or the first login).
    virtual bool isConcealed() = 0;
    // The tray balloon of a request refused while the program is locked.
    virtual void showLockedBalloon() = 0;
    // "%foreground": the window comes up, and to the front unless it is concealed.
    virtual void bringWindowUp(bool toFront) = 0;
    // "%finder": the address goes into the finder, which is shown (not searched).
    virtual void showFinder(const std::string& address) = 0;
    // "%get": the login for the page (the tray icon tells the user).
    virtual FillLogin lookUp(const std::string& address) = 0;
    // "%set" and "%put": a login typed into a page, or "add or edit this site".
    virtual void capture(const std::string& address, const std::string& user, const std::string& password,
                         bool put) = 0;
};

// Serves the form filler's socket for the program: reads each request, applies the locked rules,
// has the host act and writes the reply.
class AutoFillerIE {
public:
    explicit AutoFillerIE(FillerHost& host, const std::string& socketPath = PipeServer::defaultSocketPath());
    virtual ~AutoFillerIE() = default;

    bool isServing() const { return server_.isServing(); }
    const std::string& socketPath() const { return server_.socketPath(); }

    // The reply's text for one request's text.
    std::string answer(std::string_view request);

private:
    FillerHost& host_;
    PipeServer server_;
};

}  // namespace kestrova::fillerlink
