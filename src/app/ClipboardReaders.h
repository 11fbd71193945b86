#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

namespace kestrova::app {

// Who reads this program's clipboard at the moment. On X11 every read by another program is a
// selection request, which this filter sees just before Qt answers it in the same turn of the
// event loop: while Qt answers, the reader is the program the user works in (the one with the
// input focus) or another one (a clipboard manager, a background reader). Outside a request, and
// on platforms without X, the reader is unknown.
class ClipboardReaders : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    enum class Reader { Unknown, Focused, Other };

    // Starts watching the requests of the application's X connection, once; nothing without X.
    static void watch();
    // The reader of the request Qt is answering now.
    static Reader current();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    ClipboardReaders(void* connection, QObject* parent);

    void* connection_;
    Reader current_ = Reader::Unknown;
};

}  // namespace kestrova::app
