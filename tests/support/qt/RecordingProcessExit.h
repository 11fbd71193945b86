#pragma once

#include "app/ProcessExit.h"

#include <optional>
#include <vector>

namespace kestrova::app {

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
