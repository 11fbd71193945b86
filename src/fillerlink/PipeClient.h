#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova::fillerlink {

// The form filler's end: one exchange with the program over its socket.
class PipeClient {
public:
    // How long to keep trying while the program's socket is busy with other clients.
    static constexpr int BusyPatienceMilliseconds = 20000;

    explicit PipeClient(std::string socketPath);

    // Sends `request` and returns the reply's text (up to its NUL). Nothing when the program is
    // not there (no waiting), stays busy beyond the patience, the request is longer than one
    // message, or the exchange fails.
    std::optional<std::string> exchange(std::string_view request) const;

private:
    std::string socketPath_;
};

}  // namespace kestrova::fillerlink
