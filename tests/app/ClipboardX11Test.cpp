// The clipboard and the primary selection on a real X server (this program runs under Xvfb with
// the xcb platform): text selected in a password edit never becomes the primary selection,
// emptying the clipboard also gives up a primary selection of ours, and a protected copy is served
// only to the X client the user works in, once.
#include "MainWindowFixture.h"

#include "app/EntryForm.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowUi.h"
#include "app/ProtectedClipboard.h"
#include "controls/CColorEdit.h"
#include "controls/ControlId.h"
#include "tools/gui/PasswordGeneratorDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

using kestrova::app::ProtectedClipboard;
using kestrova::gui::findControl;
namespace button_id = kestrova::app::button_id;
namespace command_id = kestrova::app::command_id;
using namespace main_window_test;

namespace {

QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

// The generator window's "Generate" button and the edit that shows what it made.
constexpr int GenerateButton = 1011;
constexpr int GeneratedPasswordEdit = 1002;

// What another program reads from a selection ("primary" or "clipboard"): xclip, run while this
// program keeps answering X requests.
QString readWithXclip(const char* selection)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QLatin1String(selection)});
    const QDeadlineTimer deadline(10000);
    while (!xclip.waitForFinished(10) && !deadline.hasExpired())
        QCoreApplication::processEvents();
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

// Another X client with a window of its own: it can take the input focus, have the pointer over
// its window, and read the clipboard as a pasting program does.
class OtherClient {
public:
    // Where its 100 x 100 window is on the screen.
    static constexpr int Left = 1100;
    static constexpr int Top = 900;

    OtherClient()
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            qFatal("no X connection");
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const uint32_t values[] = {1};  // override-redirect: placed where asked
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen_->root, Left, Top, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(connection_, window_);
        sync();
    }
    ~OtherClient() { xcb_disconnect(connection_); }

    void takeFocus()
    {
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_NONE, window_, XCB_CURRENT_TIME);
        sync();
    }
    // The focus on the root window, which belongs to no client.
    void focusElsewhere()
    {
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_NONE, screen_->root, XCB_CURRENT_TIME);
        sync();
    }
    // The focus follows the pointer, which is put at (x, y) of the screen.
    void focusFollowingThePointerAt(int x, int y)
    {
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_NONE, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
        xcb_warp_pointer(connection_, XCB_NONE, screen_->root, 0, 0, 0, 0, int16_t(x), int16_t(y));
        sync();
    }

    // The clipboard text as UTF-8, or nothing when the owner refuses it.
    std::optional<QString> readClipboard()
    {
        const xcb_atom_t selection = atom("CLIPBOARD");
        const xcb_atom_t target = atom("UTF8_STRING");
        const xcb_atom_t property = atom("KESTROVA_TEST_PASTE");
        xcb_convert_selection(connection_, window_, selection, target, property, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            // This program owns the clipboard: it has to answer while the other client waits.
            QCoreApplication::processEvents();
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool notify = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
                const xcb_atom_t answered =
                    notify ? reinterpret_cast<xcb_selection_notify_event_t*>(event)->property : xcb_atom_t(XCB_NONE);
                std::free(event);
                if (!notify)
                    continue;
                if (answered == XCB_NONE)
                    return std::nullopt;
                return propertyText(property);
            }
            QTest::qWait(5);
        }
        qFatal("no answer to the clipboard request");
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, strlen(name), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_NONE);
        std::free(reply);
        return result;
    }

    QString propertyText(xcb_atom_t property)
    {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
            nullptr);
        QString text;
        if (reply)
            text = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                     xcb_get_property_value_length(reply));
        std::free(reply);
        return text;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t window_ = 0;
};

// A shown window over a repository whose passphrase is "secret".
struct ShownWindow : MainWindowFixture {
    std::string repository = makeRepository(
        "Family.kvf", "secret",
        {{"Mail", {"ann", "pw1", "", "https://mail.example.org", "", "extra1"}, ""}});

    CVelmoraDlg& start()
    {
        if (!startWith(repository, "secret"))
            qFatal("the window did not start");
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window was not shown");
        window->form().showEntry(QStringLiteral("Mail"));
        return *window;
    }
};

enum class Selecting { DoubleClick, MouseDrag, ShiftHome };

void selectAllOf(QLineEdit* edit, Selecting how)
{
    switch (how) {
    case Selecting::DoubleClick:
        // The second press comes as a double click; the release after it ends the selection.
        QTest::mouseDClick(edit, Qt::LeftButton, {}, QPoint(8, edit->height() / 2));
        QTest::mouseRelease(edit, Qt::LeftButton, {}, QPoint(8, edit->height() / 2));
        break;
    case Selecting::MouseDrag: {
        // Press at the start, move past the end, release: Qt copies the selection on release.
        QTest::mousePress(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
        QMouseEvent move(QEvent::MouseMove, QPointF(edit->width() - 2, edit->height() / 2),
                         edit->mapToGlobal(QPointF(edit->width() - 2, edit->height() / 2)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &move);
        QTest::mouseRelease(edit, Qt::LeftButton, {}, QPoint(edit->width() - 2, edit->height() / 2));
        break;
    }
    case Selecting::ShiftHome:
        edit->setFocus();
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
        break;
    }
}

}  // namespace

class ClipboardX11Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(clipboard().supportsSelection()); }

    void selectedTextReachesThePrimarySelectionOnlyOutsidePasswordEdits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("exported");
        QTest::newRow("password, double click") << "password" << int(Selecting::DoubleClick) << false;
        QTest::newRow("password, mouse drag") << "password" << int(Selecting::MouseDrag) << false;
        QTest::newRow("password, shift+Home") << "password" << int(Selecting::ShiftHome) << false;
        QTest::newRow("extra field, double click") << "extra" << int(Selecting::DoubleClick) << false;
        QTest::newRow("generated password, shift+Home") << "generator" << int(Selecting::ShiftHome) << false;
        QTest::newRow("username, double click") << "username" << int(Selecting::DoubleClick) << true;
    }
    void selectedTextReachesThePrimarySelectionOnlyOutsidePasswordEdits()
    {
        QFETCH(QString, edit);
        QFETCH(int, how);
        QFETCH(bool, exported);
        ShownWindow f;
        CVelmoraDlg& window = f.start();
        // Edit mode with "Hide Password On Edit" off: the password edits show their text.
        window.ui().editCheck->click();
        QLineEdit* target = nullptr;
        if (edit == "generator") {
            window.pressButton(button_id::Generator);
            findControl<QPushButton>(window.generator(), GenerateButton)->click();
            target = findControl<QLineEdit>(window.generator(), GeneratedPasswordEdit);
        } else {
            target = edit == "password" ? static_cast<QLineEdit*>(window.ui().password)
                     : edit == "extra"  ? static_cast<QLineEdit*>(window.ui().extra)
                                        : static_cast<QLineEdit*>(window.ui().username);
        }
        QVERIFY(target);
        QCOMPARE(target->echoMode(), QLineEdit::Normal);
        clipboard().clear(QClipboard::Selection);

        selectAllOf(target, Selecting(how));
        const QString selected = target->selectedText();
        QVERIFY(!selected.isEmpty());
        QCOMPARE(selected, target->text());
        QCOMPARE(clipboard().ownsSelection(), exported);
        QCOMPARE(readWithXclip("primary"), exported ? selected : QString());
    }

    void emptyingTheClipboardOnLockEmptiesOurPrimarySelection_data()
    {
        QTest::addColumn<int>("emptyClipboard");
        QTest::newRow("EmptyClipboard set") << 1;
        QTest::newRow("EmptyClipboard not set") << 0;
    }
    void emptyingTheClipboardOnLockEmptiesOurPrimarySelection()
    {
        QFETCH(int, emptyClipboard);
        ShownWindow f;
        f.setOption("EmptyClipboard", emptyClipboard);
        CVelmoraDlg& window = f.start();
        selectAllOf(window.ui().username, Selecting::DoubleClick);
        QCOMPARE(readWithXclip("primary"), QStringLiteral("ann"));

        window.runCommand(command_id::Lock);
        QVERIFY(window.isLocked());
        QCOMPARE(clipboard().ownsSelection(), !emptyClipboard);
        QCOMPARE(readWithXclip("primary"), emptyClipboard ? QString() : QStringLiteral("ann"));
    }

    void aProtectedCopyIsServedOnceToTheClientWithTheFocus()
    {
        OtherClient reader;
        ProtectedClipboard protectedCopy;
        protectedCopy.copy(QStringLiteral("pw1"));

        // Readers the user does not work in get no value and leave it for the paste.
        reader.focusElsewhere();
        QCOMPARE(readWithXclip("clipboard"), QString());
        const std::optional<QString> withoutFocus = reader.readClipboard();
        QVERIFY(!withoutFocus || withoutFocus->isEmpty());
        QVERIFY(protectedCopy.hasPendingText());

        // The paste of the client with the focus receives it, once.
        reader.takeFocus();
        QCOMPARE(reader.readClipboard(), std::optional<QString>(QStringLiteral("pw1")));
        QVERIFY(!protectedCopy.hasPendingText());
        QCOMPARE(reader.readClipboard().value_or(QString()), QString());

        // With the focus following the pointer, the client under the pointer is the one.
        protectedCopy.copy(QStringLiteral("pw2"));
        reader.focusFollowingThePointerAt(10, 10);
        const std::optional<QString> pointerElsewhere = reader.readClipboard();
        QVERIFY(!pointerElsewhere || pointerElsewhere->isEmpty());
        QVERIFY(protectedCopy.hasPendingText());
        reader.focusFollowingThePointerAt(OtherClient::Left + 50, OtherClient::Top + 50);
        QCOMPARE(reader.readClipboard(), std::optional<QString>(QStringLiteral("pw2")));
        QVERIFY(!protectedCopy.hasPendingText());
    }
};

QTEST_MAIN(ClipboardX11Test)
#include "ClipboardX11Test.moc"
