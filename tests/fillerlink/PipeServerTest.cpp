// The form filler's socket end to end: a real server thread, real clients, real AF_UNIX sockets.
#include "fillerlink/AutoFillerIE.h"
#include "fillerlink/LocalSocketAddress.h"
#include "fillerlink/PipeClient.h"
#include "fillerlink/PipeProtocol.h"
#include "fillerlink/PipeServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kestrova::fillerlink;
using kestrova::test::TempDir;

namespace {

// Built once from FieldSeparator so that expected replies can be assembled by concatenation.
const std::string Sep(FieldSeparator);

// If localSocketAddress cannot fill the address, the test is marked failed and the address is
// returned anyway, so the caller's connect or bind fails instead of the test stopping here.
sockaddr_un addressOf(const std::string& path)
{
    sockaddr_un address{};
    if (!localSocketAddress(path, address))
        ADD_FAILURE() << "no socket address for " << path;
    return address;
}

// Sends raw bytes as one message and returns what comes back (nothing when the connection ends
// without a reply).
std::optional<std::string> sendRaw(const std::string& path, const std::string& bytes)
{
    // SOCK_SEQPACKET keeps message boundaries, so one send is one request and one recv reads one
    // whole reply. The bytes go out exactly as given, with no NUL added, so a test can send
    // exactly MaxMessageBytes or one byte more.
    const int socket = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address = addressOf(path);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return std::nullopt;
    }
    ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    char buffer[8192];
    const ssize_t received = ::recv(socket, buffer, sizeof buffer, 0);
    ::close(socket);
    // Both 0 (the server closed without replying) and -1 map to nullopt.
    if (received <= 0)
        return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(received));
}

// A host that records what it was asked and answers from a small table.
class RecordingHost : public FillerHost {
public:
    // Set before the filler is created and not changed afterwards, so no lock covers it.
    bool concealed = false;
    std::vector<std::string> calls;

    bool isConcealed() override { return concealed; }
    void showLockedBalloon() override { record("balloon"); }
    void bringWindowUp(bool toFront) override { record(toFront ? "front" : "up"); }
    void showFinder(const std::string& address) override { record("finder " + address); }
    FillLogin lookUp(const std::string& address) override
    {
        record("lookup " + address);
        return address == "https://mail.example/" ? FillLogin{"ann", "pw1"} : FillLogin{};
    }
    void capture(const std::string& address, const std::string& user, const std::string& password, bool put) override
    {
        record((put ? "put " : "set ") + address + " " + user + " " + password);
    }

private:
    // The lock is there because PipeServerTest shows requests being handled while other requests
    // are still open, so several records may be added at once; the test reads calls only after its
    // exchanges.
    void record(std::string call)
    {
        std::lock_guard lock(mutex_);
        calls.push_back(std::move(call));
    }
    std::mutex mutex_;
};

}  // namespace

TEST(PipeServer, AnswersEachClientAndRemovesItsSocketAtTheEnd)
{
    TempDir dir;
    const std::string path = dir.file("TolvanePipe");
    {
        // The handler echoes behind a prefix, so the reply shows exactly the bytes the handler
        // received.
        PipeServer server(path, [](std::string_view request) { return "echo:" + std::string(request); });
        ASSERT_TRUE(server.isServing());
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        // Every permission bit for group and others must be zero.
        EXPECT_EQ(info.st_mode & 077, 0u) << "the socket must be owner-only";

        const PipeClient client(path);
        // The client reads the reply up to its NUL.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(client.exchange("%get x" + std::to_string(i)), "echo:%get x" + std::to_string(i));
        // The request reaches the handler with its NUL; the reply on the wire ends with one NUL.
        EXPECT_EQ(sendRaw(path, "abc" + std::string(1, '\0')), "echo:abc" + std::string(2, '\0'));
    }
    // Once the server's scope ends, the socket file must be gone, and a client gets nullopt at
    // once instead of waiting.
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    EXPECT_EQ(PipeClient(path).exchange("%foreground"), std::nullopt) << "no program: fails at once";
}

TEST(PipeServer, OversizedAndEmptyClientsAreDroppedAndTheRestStillServed)
{
    TempDir dir;
    const std::string path = dir.file("TolvanePipe");
    PipeServer server(path, [](std::string_view request) { return std::string(request.substr(0, 5)); });
    ASSERT_TRUE(server.isServing());
    // "%get " is 5 bytes, the run of 'a' is MaxMessageBytes - 6 and the NUL is 1, so the total is
    // exactly MaxMessageBytes. The handler keeps 5 characters, so the reply is "%get " plus the
    // NUL the server adds. One byte more (the "x") and the client is dropped without a reply.
    const std::string longest = "%get " + std::string(MaxMessageBytes - 6, 'a') + '\0';  // 4096 bytes
    ASSERT_EQ(longest.size(), MaxMessageBytes);
    EXPECT_EQ(sendRaw(path, longest), std::string("%get ") + '\0');
    EXPECT_EQ(sendRaw(path, longest + "x"), std::nullopt);
    // A client that connects and leaves without a word.
    {
        const int socket = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address = addressOf(path);
        ASSERT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(socket);
    }
    // The server still answers after the empty client; "%fore" is the first five characters of the
    // request.
    EXPECT_EQ(PipeClient(path).exchange("%foreground"), "%fore");
    // A client refuses to send a request that does not fit one message.
    EXPECT_EQ(PipeClient(path).exchange(std::string(MaxMessageBytes, 'a')), std::nullopt);
}

// A client that connects and says nothing: the server must serve others meanwhile.
class SilentClient {
public:
    // The constructor connects and the object sends nothing until send is called. The destructor
    // closes the socket, and copying is deleted so that two objects never close the same
    // descriptor.
    explicit SilentClient(const std::string& path) : socket_(::socket(AF_UNIX, SOCK_SEQPACKET, 0))
    {
        sockaddr_un address = addressOf(path);
        connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~SilentClient() { ::close(socket_); }
    SilentClient(const SilentClient&) = delete;
    SilentClient& operator=(const SilentClient&) = delete;
    bool connected() const { return connected_; }
    // Sends its request late.
    void send(const std::string& request) { ::send(socket_, request.c_str(), request.size() + 1, MSG_NOSIGNAL); }
    // Drops the reply's trailing NUL, and returns an empty string when recv yields nothing or
    // fails.
    std::string reply()
    {
        char buffer[MaxMessageBytes];
        const ssize_t received = ::recv(socket_, buffer, sizeof buffer, 0);
        return received > 0 ? std::string(buffer, static_cast<std::size_t>(received) - 1) : "";
    }

private:
    int socket_;
    bool connected_ = false;
};

// One exchange whose reply must come within `patience`, far below the 20 s a silent client may
// hold its connection: nothing when it does not.
std::optional<std::string> exchangeWithin(const std::string& path, const std::string& request,
                                          std::chrono::seconds patience)
{
    const int socket = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    // SO_RCVTIMEO makes recv give up after `patience` with -1, which leaves the reply empty.
    const timeval wait{static_cast<time_t>(patience.count()), 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_un address = addressOf(path);
    std::optional<std::string> reply;
    // Sending size() + 1 bytes from c_str includes the terminating NUL that ends the request.
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(socket, request.c_str(), request.size() + 1, MSG_NOSIGNAL) > 0) {
        char buffer[MaxMessageBytes];
        const ssize_t received = ::recv(socket, buffer, sizeof buffer, 0);
        if (received > 0)
            reply = std::string(buffer, static_cast<std::size_t>(received) - 1);
    }
    ::close(socket);
    return reply;
}

TEST(PipeServer, SilentOrSlowClientsDelayNobody)
{
    TempDir dir;
    const std::string path = dir.file("TolvanePipe");
    // The handler cuts at the first NUL, so the reply echoes the request without its terminator.
    PipeServer server(path, [](std::string_view request) { return "re:" + std::string(request.substr(0, request.find('\0'))); });
    ASSERT_TRUE(server.isServing());
    std::vector<std::unique_ptr<SilentClient>> silent;
    // Five connections that each stay open without a request.
    for (int i = 0; i < 5; ++i) {
        silent.push_back(std::make_unique<SilentClient>(path));
        ASSERT_TRUE(silent.back()->connected());
    }
    // Each exchange must finish within 5 s while all five silent clients are still connected;
    // answering connections strictly one at a time would leave these waiting behind the first
    // silent client.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(exchangeWithin(path, "%get x" + std::to_string(i), std::chrono::seconds(5)), "re:%get x" + std::to_string(i));
    // A slow client is still answered once its request comes.
    silent[2]->send("%foreground");
    // A request sent late on one of the held connections still gets its own reply.
    EXPECT_EQ(silent[2]->reply(), "re:%foreground");
}

TEST(PipeServer, ARequestWaitingForTheUserDoesNotHoldTheOthers)
{
    TempDir dir;
    const std::string path = dir.file("TolvanePipe");
    std::promise<void> answered;
    std::shared_future<void> userAnswered = answered.get_future().share();
    // Every set request blocks in the handler until `answered` is fulfilled; the shared_future is
    // copied into the lambda so the handler can wait on it.
    PipeServer server(path, [userAnswered](std::string_view request) {
        if (request.starts_with(SetCommand))
            userAnswered.wait();  // a capture's question on screen
        return std::string(request.substr(0, 4));
    });
    ASSERT_TRUE(server.isServing());
    // std::async runs the set exchange on its own thread so the test can continue while that
    // exchange is blocked.
    auto capture = std::async(std::launch::async, [&] { return PipeClient(path).exchange(setRequest("u", "me", "pw")); });
    EXPECT_EQ(exchangeWithin(path, getRequest("https://a.example/"), std::chrono::seconds(5)), "%get");
    // A zero wait that reports timeout shows the set reply has not come, even though the get was
    // already answered.
    EXPECT_EQ(capture.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    answered.set_value();
    // Once released, the set gets its reply: the first four characters, "%set".
    EXPECT_EQ(capture.get(), "%set");
}

TEST(PipeServer, ASocketPathHeldByAnotherFileOrALiveServerIsLeftAlone)
{
    TempDir dir;
    const std::string path = dir.file("TolvanePipe");
    kestrova::test::writeFile(path, "not a socket");
    // The path holds a regular file, so the server must refuse to serve and leave the file's
    // contents as they are.
    PipeServer server(path, [](std::string_view) { return std::string("x"); });
    EXPECT_FALSE(server.isServing());
    EXPECT_EQ(kestrova::test::readFile(path), "not a socket");

    const std::string live = dir.file("live");
    PipeServer first(live, [](std::string_view) { return std::string("first"); });
    ASSERT_TRUE(first.isServing());
    // The path belongs to a server that is answering, so a second server must refuse, and clients
    // still reach the first.
    PipeServer second(live, [](std::string_view) { return std::string("second"); });
    EXPECT_FALSE(second.isServing());
    EXPECT_EQ(PipeClient(live).exchange("%foreground"), "first");
}

TEST(PipeServer, ASocketLeftByACrashedProgramIsReplaced)
{
    TempDir dir;
    const std::string path = dir.file("TolvanePipe");
    {
        // Bound, never listening, never removed: what a killed program leaves.
        const int socket = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address = addressOf(path);
        // bind creates the socket file. Closing without unlinking leaves the file with nobody
        // listening, and the new server must replace it rather than refuse.
        ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(socket);
    }
    PipeServer server(path, [](std::string_view) { return std::string("new"); });
    ASSERT_TRUE(server.isServing());
    EXPECT_EQ(PipeClient(path).exchange("%foreground"), "new");
}

TEST(AutoFillerIE, RequestsReachTheHostAndTheRepliesFollowTheProtocol)
{
    TempDir dir;
    RecordingHost host;
    // The filler serves the given path and hands each parsed request to the host.
    AutoFillerIE filler(host, dir.file("TolvanePipe"));
    ASSERT_TRUE(filler.isServing());
    const PipeClient client(filler.socketPath());

    EXPECT_EQ(client.exchange(foregroundRequest()), "KV_OK");
    EXPECT_EQ(client.exchange(finderRequest("https://a.example/")), "KV_OK");
    // mail.example is the only address RecordingHost knows; any other gives an empty user and
    // password, so the reply is the separator alone.
    EXPECT_EQ(client.exchange(getRequest("https://mail.example/")), "ann" + Sep + "pw1");
    EXPECT_EQ(client.exchange(getRequest("https://none.example/")), Sep);
    // A set reply echoes the user and password joined by Sep, and the separator inside the
    // password is kept.
    EXPECT_EQ(client.exchange(setRequest("https://a.example/", "me", "p" + Sep + "w")), "me" + Sep + "p" + Sep + "w");
    EXPECT_EQ(client.exchange(putRequest("https://a.example/")), Sep);
    // A set with one separator is malformed: the reply is KV_OK and the host is not called, as for
    // "anything"; neither leaves an entry in calls.
    EXPECT_EQ(client.exchange("%set https://a.example/" + Sep + "me"), "KV_OK");
    EXPECT_EQ(client.exchange("anything"), "KV_OK");
    // The put is recorded with an empty user and an empty password, hence the two trailing spaces.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"front", "finder https://a.example/", "lookup https://mail.example/",
                                                    "lookup https://none.example/",
                                                    "set https://a.example/ me p" + Sep + "w",
                                                    "put https://a.example/  "}));
}

TEST(AutoFillerIE, ALockedProgramActsOnNothing)
{
    TempDir dir;
    RecordingHost host;
    // Concealed before the filler is created, so every request sees a locked program.
    host.concealed = true;
    AutoFillerIE filler(host, dir.file("TolvanePipe"));
    const PipeClient client(filler.socketPath());
    EXPECT_EQ(client.exchange(foregroundRequest()), "KV_OK");
    EXPECT_EQ(client.exchange(finderRequest("https://a.example/")), "KV_OK");
    EXPECT_EQ(client.exchange(getRequest("https://mail.example/")), Sep);
    EXPECT_EQ(client.exchange(setRequest("https://a.example/", "me", "pw")), "me" + Sep + "pw");
    EXPECT_EQ(client.exchange(putRequest("https://a.example/")), Sep);
    // Foreground raises the window without bringing it to the front ("up"). Finder, get, set and
    // put each only show the balloon, with no lookup or capture. Get and put reply with the
    // separator alone, and set still echoes what it was sent.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"up", "balloon", "balloon", "balloon", "balloon"}));
}
