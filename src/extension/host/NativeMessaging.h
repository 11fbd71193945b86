#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The browser's native-messaging framing on file descriptors: each message is a 32-bit length in
// the machine's byte order, then that many bytes of UTF-8 JSON.
namespace kestrova::dozi {

// No message above this size is accepted from the browser or sent to it.
inline constexpr std::size_t MaxNativeMessageBytes = 1024 * 1024;

enum class ReadOutcome {
    Message,     // `message` holds the next message
    TooLarge,    // a message over the limit was read and thrown away; the next one may follow
    EndOfInput,  // the input closed (or failed), possibly in the middle of a message
};

// Reads the next message from `input`, waiting through short reads and interruptions.
ReadOutcome readNativeMessage(int input, std::string& message);

// Writes one framed message to `output` in full. False when it is over the limit (nothing is
// written) or the output fails.
bool writeNativeMessage(int output, std::string_view message);

}  // namespace kestrova::dozi
