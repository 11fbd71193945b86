/*
 * Keeps one process-wide native event filter on the application's X connection and, for each XCB
 * event, records whether it is a selection request from the client with the input focus, from
 * another client, or not a request. watch() makes the filter once and parents it to the
 * application, and current() reads its latest verdict, giving Unknown while no filter exists.
 */
#include "app/ClipboardReaders.h"

#include "platform/ClipboardRequestor.h"

#include <QGuiApplication>
#include <QPointer>

namespace kestrova::app {

namespace {
QPointer<ClipboardReaders>& installed()
{
    // A QPointer turns null if the filter object is destroyed, so current() then reports Unknown
    // and watch() may install another.
    static QPointer<ClipboardReaders> filter;
    return filter;
}
}  // namespace

ClipboardReaders::ClipboardReaders(void* connection, QObject* parent) : QObject(parent), connection_(connection) {}

void ClipboardReaders::watch()
{
    if (installed() || !qGuiApp)
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    // It goes with the application.
    installed() = new ClipboardReaders(x11->connection(), qGuiApp);
    qGuiApp->installNativeEventFilter(installed());
}

ClipboardReaders::Reader ClipboardReaders::current()
{
    return installed() ? installed()->current_ : Reader::Unknown;
}

bool ClipboardReaders::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // Events of other native types leave current_ as it was and pass on untouched.
    if (eventType != "xcb_generic_event_t")
        return false;
    // Each event ends what an earlier request said about its reader.
    const auto requestor = platform::x11SelectionRequestor(message);
    if (!requestor)
        current_ = Reader::Unknown;
    else
        current_ = platform::x11WindowOfFocusedClient(connection_, *requestor) ? Reader::Focused : Reader::Other;
    // Qt answers the request itself.
    return false;
}

}  // namespace kestrova::app
