#pragma once

#include "fillerlink/BoundedWorkers.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kestrova::fillerlink {

// The program's end of the form filler's socket: a SOCK_SEQPACKET socket in the user's private
// runtime folder. Each connection carries one request and gets one reply, then it is closed. A
// thread of its own accepts connections and waits for their requests all at once, so a client
// that connects and stays silent (or sends slowly) delays nobody; each request that has arrived
// is answered on a worker thread, so a request that waits for the user (a capture's question)
// does not hold the others either. Only processes of this user are answered.
class PipeServer {
public:
    // Turns a request's text into the reply's text (the NULs are added and removed here).
    using Handler = std::function<std::string(std::string_view request)>;

    // How long a connected client may take to send its request before it is dropped.
    static constexpr int RequestPatienceMilliseconds = 20000;
    // Connections waiting for their request at one time; more are refused (closed) at once.
    static constexpr std::size_t MaxWaitingConnections = 255;
    // Requests answered at one time; further ones wait for a free worker.
    static constexpr std::size_t MaxAnsweringRequests = 16;

    // Listens at `socketPath` (a socket left there by a crashed program of this user is replaced;
    // one that a running program answers on is left to it) and starts serving. isServing() says
    // whether that worked.
    PipeServer(std::string socketPath, Handler handler);
    // Stops serving and removes the socket, after the requests being answered have had their
    // replies (a handler that waits for something must be released before).
    ~PipeServer();

    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;

    bool isServing() const { return listening_ >= 0; }
    const std::string& socketPath() const { return socketPath_; }

    // The socket of this user's session: "TolvanePipe" in the private runtime folder; empty when
    // there is no private folder.
    static std::string defaultSocketPath();

private:
    // A connection whose request has not arrived yet.
    struct WaitingConnection {
        int socket;
        std::chrono::steady_clock::time_point deadline;
    };

    void serve();
    void acceptConnections();
    void readRequest(int connection);
    void answer(int connection, std::string request);
    void dropExpiredConnections();
    int pollTimeoutMilliseconds() const;

    std::string socketPath_;
    Handler handler_;
    int listening_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> stopping_{false};
    std::vector<WaitingConnection> waiting_;  // the serving thread's own
    BoundedWorkers answering_{MaxAnsweringRequests};
    std::thread thread_;
};

}  // namespace kestrova::fillerlink
