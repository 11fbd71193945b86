/*
 * Ends the process at once after flushing every output stream, and builds the message carried by
 * the exception a test exit throws.
 */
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
    // _Exit runs no destructors or atexit handlers and flushes nothing itself, hence the flushes
    // above.
    std::_Exit(code);
}

ProcessExitRequested::ProcessExitRequested(int code)
    : code_(code), message_("process exit requested with code " + std::to_string(code))
{
}

}  // namespace kestrova::app
