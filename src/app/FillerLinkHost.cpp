#include "app/FillerLinkHost.h"

#include "app/CVelmoraDlg.h"

#include <QMetaObject>

#include <chrono>
#include <future>
#include <memory>

namespace kestrova::app {

namespace {

// How often a waiting request looks whether the program is stopping.
constexpr std::chrono::milliseconds StopCheck(100);

}  // namespace

FillerLinkHost::FillerLinkHost(CVelmoraDlg& window) : window_(&window) {}

template <typename Result>
Result FillerLinkHost::onWindowThread(std::function<Result(CVelmoraDlg&)> work, Result fallback)
{
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> result = promise->get_future();
    CVelmoraDlg* window = window_.data();
    if (!window || stopping_)
        return fallback;
    // With the window as context, the call is dropped if the window goes first; the promise then
    // breaks and the wait below ends.
    QMetaObject::invokeMethod(
        window, [window, work = std::move(work), promise] { promise->set_value(work(*window)); }, Qt::QueuedConnection);
    while (result.wait_for(StopCheck) != std::future_status::ready) {
        if (stopping_)
            return fallback;
    }
    try {
        return result.get();
    } catch (const std::future_error&) {
        return fallback;
    }
}

bool FillerLinkHost::isConcealed()
{
    // A window that cannot be asked shows nothing.
    return onWindowThread<bool>([](CVelmoraDlg& window) { return window.isConcealed(); }, true);
}

void FillerLinkHost::showLockedBalloon()
{
    onWindowThread<bool>([](CVelmoraDlg& window) { window.showFillerLockedBalloon(); return true; }, false);
}

void FillerLinkHost::bringWindowUp(bool toFront)
{
    onWindowThread<bool>([toFront](CVelmoraDlg& window) { window.bringUpForFiller(toFront); return true; }, false);
}

void FillerLinkHost::showFinder(const std::string& address)
{
    onWindowThread<bool>([address](CVelmoraDlg& window) { window.showFinderForFiller(address); return true; }, false);
}

fillerlink::FillLogin FillerLinkHost::lookUp(const std::string& address)
{
    return onWindowThread<fillerlink::FillLogin>(
        [address](CVelmoraDlg& window) { return window.lookUpForFiller(address); }, {});
}

void FillerLinkHost::capture(const std::string& address, const std::string& user, const std::string& password, bool put)
{
    onWindowThread<bool>(
        [=](CVelmoraDlg& window) {
            window.captureFromFiller(address, user, password, put);
            return true;
        },
        false);
}

}  // namespace kestrova::app
