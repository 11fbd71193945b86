#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace kestrova::fillerlink {

// The program's end of the form filler's socket: a SOCK_SEQPACKET socket in the user's private
// runtime folder, served on a thread of its own. Each connection carries one request and gets one
// reply, then it is closed; connections are served one after the other. Only processes of this
// user are answered.
class PipeServer {
public:
    // Turns a request's text into the reply's text (the NULs are added and removed here).
    using Handler = std::function<std::string(std::string_view request)>;

    // How long a connected client may take to send its request before it is dropped.
    static constexpr int RequestPatienceMilliseconds = 20000;

    // Listens at `socketPath` (a socket left there by a crashed program of this user is replaced;
    // one that a running program answers on is left to it) and starts serving. isServing() says
    // whether that worked.
    PipeServer(std::string socketPath, Handler handler);
    // Stops serving and removes the socket.
    ~PipeServer();

    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;

    bool isServing() const { return listening_ >= 0; }
    const std::string& socketPath() const { return socketPath_; }

    // The socket of this user's session: "TolvanePipe" in the private runtime folder; empty when
    // there is no private folder.
    static std::string defaultSocketPath();

private:
    void serve();
    void serveConnection(int connection);

    std::string socketPath_;
    Handler handler_;
    int listening_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace kestrova::fillerlink
