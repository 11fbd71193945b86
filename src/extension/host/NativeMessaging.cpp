#include "extension/host/NativeMessaging.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace kestrova::dozi {

namespace {

// Reads exactly `size` bytes; false when the input ends or fails first.
bool readFully(int input, char* buffer, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(input, buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Reads and drops `size` bytes; false when the input ends or fails first.
bool skip(int input, std::uint64_t size)
{
    char buffer[64 * 1024];
    while (size > 0) {
        const std::size_t piece = size < sizeof buffer ? static_cast<std::size_t>(size) : sizeof buffer;
        if (!readFully(input, buffer, piece))
            return false;
        size -= piece;
    }
    return true;
}

bool writeFully(int output, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(output, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

ReadOutcome readNativeMessage(int input, std::string& message)
{
    std::uint32_t length = 0;
    if (!readFully(input, reinterpret_cast<char*>(&length), sizeof length))
        return ReadOutcome::EndOfInput;
    if (length > MaxNativeMessageBytes)
        return skip(input, length) ? ReadOutcome::TooLarge : ReadOutcome::EndOfInput;
    message.resize(length);
    if (!readFully(input, message.data(), length))
        return ReadOutcome::EndOfInput;
    return ReadOutcome::Message;
}

bool writeNativeMessage(int output, std::string_view message)
{
    if (message.size() > MaxNativeMessageBytes)
        return false;
    // Header and body leave in one write where the pipe allows it, so a reader never waits
    // between them.
    const auto length = static_cast<std::uint32_t>(message.size());
    std::string frame(sizeof length, '\0');
    std::memcpy(frame.data(), &length, sizeof length);
    frame.append(message);
    return writeFully(output, frame.data(), frame.size());
}

}  // namespace kestrova::dozi
