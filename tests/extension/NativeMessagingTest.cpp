// The browser's framing through real pipes: short reads, the size limit, the end of input.
#include "extension/host/NativeMessaging.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using namespace kestrova::dozi;
using namespace kestrova::dozi::test;

namespace {

// Writes `bytes` into the pipe a few at a time with pauses, so the reader sees short reads,
// including a length cut in two; then closes the pipe.
std::thread dribble(Pipe& pipe, std::string bytes, std::size_t piece)
{
    return std::thread([&pipe, bytes = std::move(bytes), piece] {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            writeAll(pipe.writeEnd, bytes.substr(at, piece));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        pipe.closeWrite();
    });
}

// Writes in the background (a large message does not fit the pipe), then closes it.
std::thread writeInBackground(Pipe& pipe, std::string bytes)
{
    const std::size_t all = bytes.size() + 1;
    return dribble(pipe, std::move(bytes), all);
}

}  // namespace

TEST(NativeMessaging, ReadsMessagesThatArriveInShortPieces)
{
    Pipe pipe;
    std::thread writer = dribble(pipe, frame(R"({"command":"get"})") + frame("{}"), 3);
    std::string message;
    EXPECT_EQ(readNativeMessage(pipe.readEnd, message), ReadOutcome::Message);
    EXPECT_EQ(message, R"({"command":"get"})");
    EXPECT_EQ(readNativeMessage(pipe.readEnd, message), ReadOutcome::Message);
    EXPECT_EQ(message, "{}");
    EXPECT_EQ(readNativeMessage(pipe.readEnd, message), ReadOutcome::EndOfInput);
    writer.join();
}

TEST(NativeMessaging, SkipsAMessageOverOneMebibyteAndReadsTheNext)
{
    Pipe pipe;
    const std::string atLimit(MaxNativeMessageBytes, 'a');
    const std::string overLimit(MaxNativeMessageBytes + 1, 'b');
    std::thread writer = writeInBackground(pipe, frame(overLimit) + frame(atLimit) + frame("next"));
    std::string message;
    EXPECT_EQ(readNativeMessage(pipe.readEnd, message), ReadOutcome::TooLarge);
    EXPECT_EQ(readNativeMessage(pipe.readEnd, message), ReadOutcome::Message);
    EXPECT_EQ(message, atLimit);
    EXPECT_EQ(readNativeMessage(pipe.readEnd, message), ReadOutcome::Message);
    EXPECT_EQ(message, "next");
    writer.join();
}

TEST(NativeMessaging, EndsWhenTheInputClosesAnywhere)
{
    const std::string whole = frame("{\"command\":\"show\"}");
    // Nothing, half a length, a length without its message, half a message, a huge message cut off.
    const std::string cut[] = {"", whole.substr(0, 2), whole.substr(0, 4), whole.substr(0, 9),
                               frame(std::string(MaxNativeMessageBytes + 10, 'x')).substr(0, 1000)};
    for (const std::string& bytes : cut) {
        Pipe pipe;
        std::thread writer = writeInBackground(pipe, bytes);
        std::string message;
        EXPECT_EQ(readNativeMessage(pipe.readEnd, message), ReadOutcome::EndOfInput) << bytes.size() << " bytes";
        writer.join();
    }
}

TEST(NativeMessaging, WritesWholeFramesAndRefusesOversizedOnes)
{
    Pipe pipe;
    std::thread reader([&] {
        EXPECT_EQ(readFrame(pipe.readEnd), std::optional<std::string>(R"({"ok":true})"));
        EXPECT_EQ(readFrame(pipe.readEnd)->size(), MaxNativeMessageBytes);
        EXPECT_EQ(readFrame(pipe.readEnd), std::optional<std::string>("after"));
    });
    EXPECT_TRUE(writeNativeMessage(pipe.writeEnd, R"({"ok":true})"));
    EXPECT_TRUE(writeNativeMessage(pipe.writeEnd, std::string(MaxNativeMessageBytes, 'r')));
    EXPECT_FALSE(writeNativeMessage(pipe.writeEnd, std::string(MaxNativeMessageBytes + 1, 'r')));
    EXPECT_TRUE(writeNativeMessage(pipe.writeEnd, "after"));
    reader.join();
}

TEST(NativeMessaging, WriteFailsWhenTheBrowserIsGone)
{
    std::signal(SIGPIPE, SIG_IGN);
    Pipe pipe;
    pipe.closeRead();
    EXPECT_FALSE(writeNativeMessage(pipe.writeEnd, "{}"));
}
