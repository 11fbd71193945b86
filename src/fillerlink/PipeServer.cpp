#include "fillerlink/PipeServer.h"

#include "fillerlink/LocalSocketAddress.h"
#include "fillerlink/PipeProtocol.h"
#include "platform/PrivateSocket.h"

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
    const int socket = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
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
    ::close(listening_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    ::unlink(socketPath_.c_str());
}

void PipeServer::serve()
{
    while (!stopping_) {
        pollfd waits[2] = {{listening_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (stopping_ || (waits[1].revents & POLLIN))
            return;
        const int connection = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Another user's process gets nothing, not even a reply.
        if (platform::peerIsSameUser(connection))
            serveConnection(connection);
        ::close(connection);
    }
}

void PipeServer::serveConnection(int connection)
{
    // One request of at most MaxMessageBytes. A client that sends nothing in time, closes at once
    // or sends a longer message ends its own exchange without a reply; the others are still served.
    const timeval patience{RequestPatienceMilliseconds / 1000, (RequestPatienceMilliseconds % 1000) * 1000};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    char buffer[MaxMessageBytes];
    const ssize_t received = ::recv(connection, buffer, sizeof buffer, MSG_TRUNC);
    if (received <= 0 || static_cast<std::size_t>(received) > sizeof buffer)
        return;
    const std::string reply = messageBytes(handler_(std::string_view(buffer, static_cast<std::size_t>(received))));
    (void)::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
}

}  // namespace kestrova::fillerlink
