/*
 * The code is stored before any throw, so a test that catches ProcessExitRequested still finds it
 * through lastCode or codes.
 */
#include "support/qt/RecordingProcessExit.h"

namespace kestrova::app {

void RecordingProcessExit::exit(int code)
{
    codes_.push_back(code);
    if (mode_ == Mode::Throw)
        throw ProcessExitRequested(code);
}

std::optional<int> RecordingProcessExit::lastCode() const
{
    if (codes_.empty())
        return std::nullopt;
    return codes_.back();
}

}  // namespace kestrova::app
