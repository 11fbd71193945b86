#pragma once

#include "fillerlink/AutoFillerIE.h"

#include <QPointer>

#include <atomic>
#include <functional>

namespace kestrova::app {

class CVelmoraDlg;

// Carries the form filler's requests from the socket's thread to the main window: each runs on
// the window's thread, and the socket's thread waits for it (a capture waits for the user's
// answer). Once stop() is called, or the window is gone, waiting requests get empty answers, so
// the server can end while the window is busy.
class FillerLinkHost : public fillerlink::FillerHost {
public:
    explicit FillerLinkHost(CVelmoraDlg& window);

    void stop() { stopping_ = true; }

    bool isConcealed() override;
    void showLockedBalloon() override;
    void bringWindowUp(bool toFront) override;
    void showFinder(const std::string& address) override;
    fillerlink::FillLogin lookUp(const std::string& address) override;
    void capture(const std::string& address, const std::string& user, const std::string& password, bool put) override;

private:
    // Runs `work` on the window's thread and waits for its result; `fallback` when stopped first.
    template <typename Result>
    Result onWindowThread(std::function<Result(CVelmoraDlg&)> work, Result fallback);

    QPointer<CVelmoraDlg> window_;
    std::atomic<bool> stopping_{false};
};

}  // namespace kestrova::app
