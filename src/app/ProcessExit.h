#pragma once

#include <exception>
#include <string>

namespace kestrova::app {

// How the program ends itself with an exit code (a failed login ends with -2, the tray menu's
// "Exit" with 1, ...). The real one never returns; the recording one lets a test observe the
// exit without the test program ending. Callers write `exits.exit(code); return;`.
class ProcessExit {
public:
    virtual ~ProcessExit() = default;
    virtual void exit(int code) = 0;
};

// Ends the process at once with `code`: standard output and error are flushed, nothing else runs
// (no window clean-up, no destructors), as the exit paths of the program expect.
class SystemProcessExit : public ProcessExit {
public:
    [[noreturn]] void exit(int code) override;
};

// Thrown by RecordingProcessExit in its throwing mode: the code after the exit call does not run.
class ProcessExitRequested : public std::exception {
public:
    explicit ProcessExitRequested(int code);
    int code() const { return code_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    int code_;
    std::string message_;
};

}  // namespace kestrova::app
