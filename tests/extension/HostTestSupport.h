#pragma once

// What the host's tests share: pipes standing for the browser's port, framing on the test's side,
// and a real program socket that records what it is asked.
#include "fillerlink/PipeProtocol.h"
#include "fillerlink/PipeServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace kestrova::dozi::test {

// One pipe; either end can be closed early.
struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;

    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        readEnd = ends[0];
        writeEnd = ends[1];
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    void closeRead()
    {
        if (readEnd >= 0)
            ::close(readEnd);
        readEnd = -1;
    }
    void closeWrite()
    {
        if (writeEnd >= 0)
            ::close(writeEnd);
        writeEnd = -1;
    }
};

// A message with its 32-bit length in front, as the browser sends it.
inline std::string frame(const std::string& message)
{
    const auto length = static_cast<std::uint32_t>(message.size());
    std::string bytes(sizeof length, '\0');
    std::memcpy(bytes.data(), &length, sizeof length);
    return bytes + message;
}

inline bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Reads exactly `size` bytes, waiting at most until `deadline`.
inline bool readExactly(int fd, char* buffer, std::size_t size, std::chrono::steady_clock::time_point deadline)
{
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            return false;
        const ssize_t got = ::read(fd, buffer, size);
        if (got <= 0)
            return false;
        buffer += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// The next framed message on `fd`; nothing when none comes within `patience` or the pipe ends.
inline std::optional<std::string> readFrame(int fd, std::chrono::milliseconds patience = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::uint32_t length = 0;
    if (!readExactly(fd, reinterpret_cast<char*>(&length), sizeof length, deadline))
        return std::nullopt;
    std::string message(length, '\0');
    if (!readExactly(fd, message.data(), length, deadline))
        return std::nullopt;
    return message;
}

// Every framed message in a byte string (a program's whole output).
inline std::vector<std::string> framesIn(std::string bytes)
{
    std::vector<std::string> messages;
    while (bytes.size() >= 4) {
        std::uint32_t length = 0;
        std::memcpy(&length, bytes.data(), sizeof length);
        messages.push_back(bytes.substr(4, length));
        bytes.erase(0, 4 + std::min<std::size_t>(length, bytes.size() - 4));
    }
    EXPECT_TRUE(bytes.empty()) << "stray bytes after the messages";
    return messages;
}

// The program's socket, served by the real server: it records every request and answers a
// login for two addresses. A "%set" for SlowUrl waits until releaseSlowSet(), as a capture waits
// for the user's answer.
class RecordingProgram {
public:
    static constexpr const char* LoginUrl = "https://mail.example/login";
    static constexpr const char* Windows1252Url = "https://old.example/";
    static constexpr const char* SlowUrl = "https://slow.example/";

    explicit RecordingProgram(const std::string& socketPath)
        // The server hands over the message as received; its text ends at the NUL.
        : server_(socketPath,
                  [this](std::string_view request) { return answer(std::string(request.substr(0, request.find('\0')))); })
    {
        EXPECT_TRUE(server_.isServing());
    }
    ~RecordingProgram() { releaseSlowSet(); }

    std::vector<std::string> requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    void releaseSlowSet()
    {
        std::lock_guard lock(mutex_);
        slowSetReleased_ = true;
        changed_.notify_all();
    }

    // Waits until the server has received `count` requests.
    bool waitForRequests(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return requests_.size() >= count; });
    }

private:
    std::string answer(std::string request)
    {
        std::unique_lock lock(mutex_);
        requests_.push_back(request);
        changed_.notify_all();
        const std::string sep(fillerlink::FieldSeparator);
        if (request == std::string(fillerlink::GetCommand) + LoginUrl)
            return "ann" + sep + "pw1";
        if (request == std::string(fillerlink::GetCommand) + Windows1252Url)
            return "J\xF6rg" + sep + "\x80\x9F\x81x";  // "Jörg", "€Ÿ" + U+0081 + "x" written on Windows-1252
        if (request.starts_with(fillerlink::GetCommand))
            return sep;
        if (request.starts_with(std::string(fillerlink::SetCommand) + SlowUrl))
            changed_.wait(lock, [this] { return slowSetReleased_; });
        return std::string(fillerlink::OkReply);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> requests_;
    bool slowSetReleased_ = false;
    fillerlink::PipeServer server_;  // last: stops before the members its handler uses go
};

}  // namespace kestrova::dozi::test
