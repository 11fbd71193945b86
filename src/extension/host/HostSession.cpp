/*
 * Runs one browser port. The calling thread reads each framed message and hands it to
 * BoundedWorkers, whose tasks answer it through the shared HostRequest and send the result through
 * one ReplyWriter. The writer's mutex keeps frames from interleaving on the output.
 */
#include "extension/host/HostSession.h"

#include "fillerlink/BoundedWorkers.h"
#include "extension/host/NativeMessaging.h"

#include <iostream>
#include <memory>
#include <mutex>

namespace kestrova::dozi {

namespace {

// Writes replies from several threads, one whole message at a time.
class ReplyWriter {
public:
    explicit ReplyWriter(int output) : output_(output) {}

    void send(std::string reply)
    {
        // Oversized replies are swapped before the lock, so the mutex covers only the write.
        if (reply.size() > MaxNativeMessageBytes)
            reply = HostRequest::replyTooLargeReply();
        std::lock_guard lock(mutex_);
        if (!writeNativeMessage(output_, reply))
            std::cerr << "kestrova-dozi: cannot write a reply to the browser" << std::endl;
    }

private:
    const int output_;
    std::mutex mutex_;
};

}  // namespace

void serveNativeMessages(int input, int output, const HostRequest& requests, std::size_t maxConcurrent)
{
    ReplyWriter writer(output);
    fillerlink::BoundedWorkers workers(maxConcurrent);
    for (;;) {
        // Each task owns its message through the shared pointer while the loop reads the next one.
        auto message = std::make_shared<std::string>();
        const ReadOutcome outcome = readNativeMessage(input, *message);
        if (outcome == ReadOutcome::EndOfInput)
            break;
        if (outcome == ReadOutcome::TooLarge) {
            std::cerr << "kestrova-dozi: refused a message larger than 1 MiB" << std::endl;
            writer.send(HostRequest::tooLargeReply());
            continue;
        }
        workers.run([&writer, &requests, message] { writer.send(requests.answer(*message)); });
    }
    // The tasks hold references to writer and requests, so they must all end before this function
    // returns.
    workers.finish();
}

}  // namespace kestrova::dozi
