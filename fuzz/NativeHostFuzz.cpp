// What the browser writes to the native-messaging host: framed messages, each read and answered
// as the host does it. The program's socket is a server in this process that answers a login
// request with the requested address itself, so the host also meets replies of any content.
#include "ScratchFolder.h"

#include "extension/host/HostRequest.h"
#include "extension/host/NativeMessaging.h"
#include "fillerlink/PipeClient.h"
#include "fillerlink/PipeProtocol.h"
#include "fillerlink/PipeServer.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

using namespace kestrova;

namespace {

std::string programAnswer(std::string_view request)
{
    const fillerlink::PipeRequest parsed = fillerlink::parseRequest(request);
    return parsed.kind == fillerlink::PipeRequest::Kind::Get ? parsed.url : std::string(fillerlink::OkReply);
}

// An input descriptor that reads the given bytes and then ends.
int inputOf(const std::uint8_t* data, std::size_t size)
{
    const int input = ::memfd_create("native-messages", MFD_CLOEXEC);
    fuzz::expect(input >= 0, "an input is made");
    fuzz::expect(::write(input, data, size) == static_cast<ssize_t>(size), "the input is filled");
    fuzz::expect(::lseek(input, 0, SEEK_SET) == 0, "the input is rewound");
    return input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string socketPath = fuzz::ScratchFolder::instance().path("socket");
    static fillerlink::PipeServer program(socketPath, programAnswer);
    static const fillerlink::PipeClient socket(socketPath);
    static const dozi::HostRequest requests(socket, [] { return false; });

    const int input = inputOf(data, size);
    std::string message;
    for (;;) {
        const dozi::ReadOutcome outcome = dozi::readNativeMessage(input, message);
        if (outcome == dozi::ReadOutcome::EndOfInput)
            break;
        const std::string reply =
            outcome == dozi::ReadOutcome::TooLarge ? dozi::HostRequest::tooLargeReply() : requests.answer(message);
        fuzz::expect(nlohmann::json::accept(reply), "every message gets a JSON reply");
    }
    ::close(input);
    return 0;
}
