// A browser port served end to end: framed requests in through a pipe, replies out through
// another, the real program socket behind.
#include "extension/host/HostSession.h"
#include "extension/host/NativeMessaging.h"
#include "HostTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace kestrova;
using namespace kestrova::dozi;
using namespace kestrova::dozi::test;
using nlohmann::json;

namespace {

// The host runs serveNativeMessages on its own thread, reading frames from browserToHost and
// writing replies to hostToBrowser. The start callback returns false, so no test here launches a
// program. ended becomes true only once the serve call has returned.
class HostSessionTest : public ::testing::Test {
protected:
    kestrova::test::TempDir folder;
    std::string socketPath = folder.file("TolvanePipe");
    fillerlink::PipeClient socket{socketPath};
    HostRequest requests{socket, [] { return false; }};
    Pipe browserToHost;
    Pipe hostToBrowser;
    std::atomic<bool> ended{false};
    std::thread host;

    void startHost()
    {
        host = std::thread([this] {
            serveNativeMessages(browserToHost.readEnd, hostToBrowser.writeEnd, requests);
            ended = true;
        });
    }
    // Closing the browser's write end is the end of input that lets serveNativeMessages return.
    // Without it, join would hang in any test that leaves the pipe open.
    ~HostSessionTest() override
    {
        browserToHost.closeWrite();
        if (host.joinable())
            host.join();
    }

    // Small frames fit the pipe's buffer, so they are written directly on the test thread.
    void send(const json& request) { ASSERT_TRUE(writeAll(browserToHost.writeEnd, frame(request.dump()))); }
    // Large messages do not fit the pipe: they are written while the host reads.
    std::thread sendInBackground(std::string bytes)
    {
        return std::thread([this, bytes = std::move(bytes)] { writeAll(browserToHost.writeEnd, bytes); });
    }
    json reply()
    {
        const auto message = readFrame(hostToBrowser.readEnd);
        // A missing frame, after readFrame's ten-second wait, becomes the string "no reply", so
        // the comparison fails showing that value instead of throwing.
        return message ? json::parse(*message) : json("no reply");
    }
};

}  // namespace

// Waiting until the program holds the slow set ensures the get is sent after it. The get's reply
// arriving first shows that exchanges run concurrently rather than in order.
TEST_F(HostSessionTest, ASlowSetDoesNotHoldALaterGet)
{
    RecordingProgram program(socketPath);
    startHost();
    send({{"command", "set"}, {"url", RecordingProgram::SlowUrl}, {"user", "u"}, {"password", "p"}, {"id", 1}});
    ASSERT_TRUE(program.waitForRequests(1));
    send({{"command", "get"}, {"url", RecordingProgram::LoginUrl}, {"id", 2}});
    EXPECT_EQ(reply(), (json{{"ok", true}, {"user", "ann"}, {"password", "pw1"}, {"id", 2}}));
    program.releaseSlowSet();
    EXPECT_EQ(reply(), (json{{"ok", true}, {"id", 1}}));
}

TEST_F(HostSessionTest, AtTheEndOfInputRunningExchangesStillReply)
{
    RecordingProgram program(socketPath);
    startHost();
    send({{"command", "set"}, {"url", RecordingProgram::SlowUrl}, {"user", "u"}, {"password", "p"}, {"id", "last"}});
    ASSERT_TRUE(program.waitForRequests(1));
    // End of input while the set still waits: the host must not finish until that exchange has
    // replied. After the pause, ended is still false, and only the set's reply follows before the
    // pipe falls silent.
    browserToHost.closeWrite();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(ended);
    program.releaseSlowSet();
    host.join();
    EXPECT_EQ(reply(), (json{{"ok", true}, {"id", "last"}}));
    EXPECT_EQ(readFrame(hostToBrowser.readEnd, std::chrono::milliseconds(100)), std::nullopt);
}

TEST_F(HostSessionTest, RefusedMessagesAreAnsweredAndTheNextOneStillIs)
{
    RecordingProgram program(socketPath);
    startHost();
    // Over the limit (refused as it is read), then bad JSON and a good request (answered on
    // threads of their own, in either order).
    std::thread writer = sendInBackground(frame(std::string(MaxNativeMessageBytes + 1, '{')) + frame("{oops") +
                                          frame(R"({"command":"get","url":"https://mail.example/login","id":3})"));
    EXPECT_EQ(reply()["error"], "too-large");
    json second = reply();
    json third = reply();
    // The bad JSON and the get are answered on separate threads and may arrive in either order.
    // The reply that carries an id is the get's.
    if (second.contains("id"))
        std::swap(second, third);
    EXPECT_EQ(second["error"], "bad-request");
    EXPECT_EQ(third, (json{{"ok", true}, {"user", "ann"}, {"password", "pw1"}, {"id", 3}}));
    writer.join();
    browserToHost.closeWrite();
    host.join();
    EXPECT_TRUE(ended);
}

TEST_F(HostSessionTest, AReplyThatWouldExceedTheLimitIsReplacedByAnError)
{
    startHost();
    // The id alone nearly fills a message; repeated in an error reply it would not fit one.
    const std::string request = R"({"command":"fly","id":")" + std::string(MaxNativeMessageBytes - 40, 'i') + "\"}";
    ASSERT_LE(request.size(), MaxNativeMessageBytes);
    std::thread writer = sendInBackground(frame(request));
    const json refused = reply();
    EXPECT_EQ(refused["error"], "too-large");
    EXPECT_FALSE(refused.contains("id"));
    writer.join();
}

// Exactly Count replies are read. All Count ids marked therefore means each request was answered
// exactly once.
TEST_F(HostSessionTest, ManyRequestsAtOnceAreAllAnswered)
{
    RecordingProgram program(socketPath);
    startHost();
    constexpr int Count = 100;  // more than run at once
    for (int id = 0; id < Count; ++id)
        send({{"command", "get"}, {"url", RecordingProgram::LoginUrl}, {"id", id}});
    std::vector<bool> answered(Count, false);
    for (int i = 0; i < Count; ++i) {
        const json answer = reply();
        ASSERT_EQ(answer["user"], "ann") << answer;
        answered[answer["id"].get<int>()] = true;
    }
    EXPECT_EQ(std::count(answered.begin(), answered.end(), true), Count);
}
