#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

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

// Records every exit. In Throw mode it then throws ProcessExitRequested (call the code under test
// inside QVERIFY_THROWS_EXCEPTION or a try block, not through the event loop); in Return mode it
// returns to the caller.
class RecordingProcessExit : public ProcessExit {
public:
    enum class Mode { Throw, Return };

    explicit RecordingProcessExit(Mode mode = Mode::Throw) : mode_(mode) {}

    void exit(int code) override;

    bool exited() const { return !codes_.empty(); }
    std::optional<int> lastCode() const;
    const std::vector<int>& codes() const { return codes_; }

private:
    Mode mode_;
    std::vector<int> codes_;
};

}  // namespace kestrova::app
