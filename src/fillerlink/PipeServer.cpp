#include "fillerlink/PipeServer.h"

#include "fillerlink/LocalSocketAddress.h"
#include "fillerlink/PipeProtocol.h"
#include "platform/PrivateSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kestrova::fillerlink {

namespace {

// Up to 255 clients may wait for their turn.
constexpr int Backlog = 255;

// Whether a program is answering at `address` (then its socket is not stale).
bool someoneListens(const sockaddr_un& address)
{
    const int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0)
        return false;
    const int result = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const bool listening = result == 0 || errno == EAGAIN;
    ::close(probe);
    return listening;
}

int listenAt(const std::string& path)
{
    sockaddr_un address{};
    if (!localSocketAddress(path, address) || someoneListens(address) || !platform::removeStaleSocket(path))
        return -1;
    // Non-blocking: the serving thread accepts until no connection is left.
    const int socket = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return -1;
    // Owner-only; the folder is private too, and every peer's user is checked.
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!bound || ::chmod(path.c_str(), 0600) != 0 || ::listen(socket, Backlog) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

}  // namespace

std::string PipeServer::defaultSocketPath()
{
    const std::string folder = platform::privateRuntimeFolder();
    return folder.empty() ? std::string() : folder + "/" + std::string(PipeName);
}

PipeServer::PipeServer(std::string socketPath, Handler handler)
    : socketPath_(std::move(socketPath)), handler_(std::move(handler))
{
    listening_ = listenAt(socketPath_);
    int wake[2];
    if (listening_ < 0 || ::pipe2(wake, O_CLOEXEC) != 0) {
        if (listening_ >= 0)
            ::close(listening_);
        listening_ = -1;
        return;
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    thread_ = std::thread(&PipeServer::serve, this);
}

PipeServer::~PipeServer()
{
    if (listening_ < 0)
        return;
    stopping_ = true;
    const char stop = 1;
    (void)!::write(wakeWrite_, &stop, 1);
    thread_.join();
    answering_.finish();
    ::close(listening_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    ::unlink(socketPath_.c_str());
}

void PipeServer::serve()
{
    while (!stopping_) {
        std::vector<pollfd> waits{{listening_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        for (const WaitingConnection& connection : waiting_)
            waits.push_back({connection.socket, POLLIN, 0});
        if (::poll(waits.data(), waits.size(), pollTimeoutMilliseconds()) < 0 && errno != EINTR)
            break;
        if (stopping_ || (waits[1].revents & POLLIN))
            break;
        // Requests that have arrived (or connections that ended) leave the waiting list first.
        for (std::size_t i = 2; i < waits.size(); ++i) {
            if (waits[i].revents == 0)
                continue;
            std::erase_if(waiting_, [&](const WaitingConnection& c) { return c.socket == waits[i].fd; });
            readRequest(waits[i].fd);
        }
        dropExpiredConnections();
        if (waits[0].revents & POLLIN)
            acceptConnections();
    }
    for (const WaitingConnection& connection : waiting_)
        ::close(connection.socket);
    waiting_.clear();
}

void PipeServer::acceptConnections()
{
    for (;;) {
        const int connection = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0)
            return;
        // Another user's process gets nothing, not even a reply; beyond the limit a client is
        // refused rather than left waiting.
        if (!platform::peerIsSameUser(connection) || waiting_.size() >= MaxWaitingConnections) {
            ::close(connection);
            continue;
        }
        waiting_.push_back(
            {connection, std::chrono::steady_clock::now() + std::chrono::milliseconds(RequestPatienceMilliseconds)});
    }
}

void PipeServer::readRequest(int connection)
{
    // One request of at most MaxMessageBytes. A client that closes without one or sends a longer
    // message ends its own exchange without a reply.
    char buffer[MaxMessageBytes];
    const ssize_t received = ::recv(connection, buffer, sizeof buffer, MSG_TRUNC | MSG_DONTWAIT);
    if (received <= 0 || static_cast<std::size_t>(received) > sizeof buffer) {
        ::close(connection);
        return;
    }
    answering_.run([this, connection, request = std::string(buffer, static_cast<std::size_t>(received))]() mutable {
        answer(connection, std::move(request));
    });
}

void PipeServer::answer(int connection, std::string request)
{
    const std::string reply = messageBytes(handler_(request));
    // The reply fits the socket's buffer of a fresh connection; a client that has gone is no
    // matter.
    (void)::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::close(connection);
}

void PipeServer::dropExpiredConnections()
{
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(waiting_, [now](const WaitingConnection& connection) {
        if (connection.deadline > now)
            return false;
        ::close(connection.socket);
        return true;
    });
}

int PipeServer::pollTimeoutMilliseconds() const
{
    if (waiting_.empty())
        return -1;
    const auto earliest = std::min_element(waiting_.begin(), waiting_.end(), [](const auto& a, const auto& b) {
                              return a.deadline < b.deadline;
                          })->deadline;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(earliest - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

}  // namespace kestrova::fillerlink
