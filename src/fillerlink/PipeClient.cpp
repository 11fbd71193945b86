#include "fillerlink/PipeClient.h"

#include "fillerlink/LocalSocketAddress.h"
#include "fillerlink/PipeProtocol.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace kestrova::fillerlink {

namespace {

// A connected socket, or -1. A busy server (its queue full) is tried again until the deadline.
int connectTo(const std::string& path, std::chrono::steady_clock::time_point deadline)
{
    sockaddr_un address{};
    if (!localSocketAddress(path, address))
        return -1;
    for (;;) {
        const int socket = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (socket < 0)
            return -1;
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            // The exchange itself blocks: a capture waits for the user's answer.
            const int flags = ::fcntl(socket, F_GETFL);
            ::fcntl(socket, F_SETFL, flags & ~O_NONBLOCK);
            return socket;
        }
        const int error = errno;
        ::close(socket);
        if (error != EAGAIN || std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

PipeClient::PipeClient(std::string socketPath) : socketPath_(std::move(socketPath)) {}

std::optional<std::string> PipeClient::exchange(std::string_view request) const
{
    // A request that does not fit one message is not sent cut: a shortened address could match
    // another application.
    if (request.size() + 1 > MaxMessageBytes)
        return std::nullopt;
    const int socket =
        connectTo(socketPath_, std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyPatienceMilliseconds));
    if (socket < 0)
        return std::nullopt;
    const std::string bytes = messageBytes(request);
    std::optional<std::string> reply;
    if (::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        char buffer[MaxMessageBytes];
        const ssize_t received = ::recv(socket, buffer, sizeof buffer, 0);
        if (received > 0) {
            const std::string_view text(buffer, static_cast<std::size_t>(received));
            reply = std::string(text.substr(0, text.find('\0')));
        }
    }
    ::close(socket);
    return reply;
}

}  // namespace kestrova::fillerlink
