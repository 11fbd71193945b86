#include "app/ProcessExit.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace kestrova::app {

void SystemProcessExit::exit(int code)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

ProcessExitRequested::ProcessExitRequested(int code)
    : code_(code), message_("process exit requested with code " + std::to_string(code))
{
}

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
