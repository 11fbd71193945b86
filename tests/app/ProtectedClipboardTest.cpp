// The protected copy: clipboard text that one reader receives and every later reader finds empty,
// marked so clipboard managers keep no history; the copy commands of the main window with
// clipboard protection on, and the clipboard on lock after such a copy.
#include "MainWindowFixture.h"

#include "app/EntryForm.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowUi.h"
#include "app/ProtectedClipboard.h"
#include "controls/CButtonST.h"
#include "controls/CColorEdit.h"
#include "settings/Translation.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QMimeData>
#include <QTest>

using kestrova::app::OneTimeTextMimeData;
using kestrova::app::ProtectedClipboard;
namespace button_id = kestrova::app::button_id;
namespace command_id = kestrova::app::command_id;
using namespace main_window_test;

namespace {

const QString HintFormat = QString::fromLatin1(OneTimeTextMimeData::PasswordManagerHintFormat);

QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

// A window over a repository whose passphrase is "secret", clipboard protection as set.
struct CopyFixture : MainWindowFixture {
    // Built anew for each fixture, with one entry "Mail" whose fields, in the order the copy table
    // below relies on, are username, password, note, URL, an empty field and the extra field; the
    // note's line break checks that multi-line text survives the protected copy.
    std::string repository = makeRepository(
        "Family.kvf", "secret",
        {{"Mail", {"ann", "pw1", "first line\nsecond line", "https://mail.example.org", "", "extra1"}, ""}});

    // Starts the window with the right passphrase and shows "Mail", so every copy command has a
    // shown entry to act on; a failed start aborts the whole run through qFatal instead of failing
    // one test.
    CVelmoraDlg& start()
    {
        if (!startWith(repository, "secret"))
            qFatal("the window did not start");
        window->form().showEntry(QStringLiteral("Mail"));
        return *window;
    }
};

}  // namespace

class ProtectedClipboardTest : public QObject {
    Q_OBJECT

private slots:
    // Follows one object through its life: pending until the text is first read as bytes, empty
    // after that, while the hint stays readable the whole time.
    void theTextIsServedOnceThenEmpty()
    {
        OneTimeTextMimeData data(QStringLiteral("pä55"));
        QVERIFY(data.hasText());
        QVERIFY(data.isPending());
        // The hint may be read any number of times without using up the text.
        QCOMPARE(data.data(HintFormat), QByteArray("secret"));
        QCOMPARE(data.data(HintFormat), QByteArray("secret"));
        QVERIFY(data.isPending());
        // The first reader gets the value (as UTF-8 when it asks for bytes, as X11 does).
        QCOMPARE(data.data(QStringLiteral("text/plain")), QStringLiteral("pä55").toUtf8());
        // The byte read of text/plain is what used up the value, so the pending flag is now off.
        QVERIFY(!data.isPending());
        // Later readers, whichever way they ask, get an empty text; the text stays announced.
        QCOMPARE(data.text(), QString());
        QCOMPARE(data.data(QStringLiteral("text/plain")), QByteArray());
        QVERIFY(data.hasText());
        QCOMPARE(data.data(HintFormat), QByteArray("secret"));
        // Formats it does not offer stay empty.
        QVERIFY(!data.hasHtml());
        QVERIFY(data.data(QStringLiteral("text/html")).isEmpty());
    }

    // Checks that announcing formats is separate from serving them, so a clipboard manager that
    // only lists formats does not use up the copy.
    void theFormatsAnnounceTextAndTheHint()
    {
        const OneTimeTextMimeData data(QStringLiteral("pw1"));
        const QStringList formats = data.formats();
        QVERIFY(formats.contains(QStringLiteral("text/plain")));
        QVERIFY(formats.contains(HintFormat));
        QVERIFY(data.hasFormat(HintFormat));
        // Listing the formats renders nothing.
        QVERIFY(data.isPending());
        // Because formats() and hasFormat() consumed nothing, this is still the first read and
        // returns the value.
        QCOMPARE(data.text(), QStringLiteral("pw1"));
    }

    // Runs through the system clipboard itself, so what any other reader would see is checked, not
    // only the mime object.
    void theClipboardServesACopyOnce()
    {
        ProtectedClipboard protectedCopy;
        protectedCopy.copy(QStringLiteral("pw1"));
        QVERIFY(protectedCopy.hasPendingText());
        // The hint is read before the text to show that, here too, it leaves the text pending.
        QCOMPARE(clipboard().mimeData()->data(HintFormat), QByteArray("secret"));
        QCOMPARE(clipboard().text(), QStringLiteral("pw1"));
        QVERIFY(!protectedCopy.hasPendingText());
        QCOMPARE(clipboard().text(), QString());
        // A new copy is served again, once.
        protectedCopy.copy(QStringLiteral("pw2"));
        QCOMPARE(clipboard().text(), QStringLiteral("pw2"));
        QCOMPARE(clipboard().text(), QString());
    }

    // clear() empties the clipboard only while the protected copy is still the clipboard's
    // content; once setText has replaced it, clear() must leave the new text in place.
    void clearDropsThePendingText()
    {
        ProtectedClipboard protectedCopy;
        protectedCopy.copy(QStringLiteral("pw1"));
        protectedCopy.clear();
        QVERIFY(!protectedCopy.hasPendingText());
        QCOMPARE(clipboard().text(), QString());
        // Clearing after someone else took the clipboard leaves their text alone.
        protectedCopy.copy(QStringLiteral("pw2"));
        clipboard().setText(QStringLiteral("theirs"));
        protectedCopy.clear();
        QCOMPARE(clipboard().text(), QStringLiteral("theirs"));
    }

    // Destroying the owner with an unread copy empties the clipboard, so the value cannot outlive
    // the object that put it there.
    void anUnreadCopyIsDroppedWhenTheOwnerGoes()
    {
        {
            ProtectedClipboard protectedCopy;
            protectedCopy.copy(QStringLiteral("pw1"));
        }
        QCOMPARE(clipboard().text(), QString());
    }

    // Each row gives a copy command, an optional button that triggers the same command, the value
    // expected on the clipboard and the status text expected after the copy.
    void copyCommandsCopySafely_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("button");  // 0: run from the menu
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("status");
        QTest::newRow("username button") << int(command_id::CopyUsername) << int(button_id::CopyUsername) << "ann"
                                         << "Username safely copied to Clipboard.";
        QTest::newRow("password button") << int(command_id::CopyPassword) << int(button_id::CopyPassword) << "pw1"
                                         << "Password safely copied to Clipboard.";
        QTest::newRow("password menu") << int(command_id::CopyPassword) << 0 << "pw1"
                                       << "Password safely copied to Clipboard.";
        QTest::newRow("note") << int(command_id::CopyNote) << 0 << "first line\nsecond line"
                              << "Notes safely copied to Clipboard.";
        QTest::newRow("URL") << int(command_id::CopyUrl) << 0 << "https://mail.example.org"
                             << "URL safely copied to Clipboard.";
        QTest::newRow("extra field") << int(command_id::CopyExtra) << 0 << "extra1"
                                     << "Extra Password/Sensitive Data Field safely copied to Clipboard.";
    }
    void copyCommandsCopySafely()
    {
        QFETCH(int, command);
        QFETCH(int, button);
        QFETCH(QString, value);
        QFETCH(QString, status);
        CopyFixture f;
        // A value of 1 turns clipboard protection on, which is what produces the "safely copied"
        // status texts and the hint.
        f.setOption("AntiClipMethod", 1);
        // Set so that the username row checks that copying still works while usernames are hidden.
        f.setOption("HideUsernames", 1);
        CVelmoraDlg& window = f.start();
        QVERIFY(window.ui().action(command)->isEnabled());
        // Puts other text on the clipboard first, so a copy that failed to replace it would show
        // "before" instead of the expected value.
        clipboard().setText(QStringLiteral("before"));
        if (button) {
            QVERIFY(window.ui().button(button)->isEnabled());
            // The tooltip is cleared before the press, so a non-empty tooltip afterwards shows
            // that the press itself set one.
            window.ui().button(button)->setToolTip(QString());
            window.pressButton(button);
            QVERIFY(!window.ui().button(button)->toolTip().isEmpty());
        } else {
            window.runCommand(command);
        }
        QCOMPARE(window.ui().status->text(), status);
        // Hint first, then text twice: the value is served once and is empty for the next reader.
        QCOMPARE(clipboard().mimeData()->data(HintFormat), QByteArray("secret"));
        QCOMPARE(clipboard().text(), value);
        QCOMPARE(clipboard().text(), QString());
    }

    // Switches to Italian, copies a password, then switches back to English by loading from an
    // empty folder before comparing, so a failed comparison cannot leave the later tests in
    // Italian.
    void theStatusTextIsTranslated()
    {
        // The language marker library beside the program selects Italian.
        QTemporaryDir markerFolder;
        const QString marker = QCoreApplication::applicationDirPath() + "/../lang/" +
                               QString::fromLatin1(kestrova::MarkerLibraryFileName);
        // The source path is printed when the marker library cannot be copied, since the test then
        // cannot select the language.
        QVERIFY2(QFile::copy(marker, markerFolder.filePath(kestrova::MarkerLibraryFileName)), qPrintable(marker));
        QVERIFY(kestrova::loadLanguage(markerFolder.path().toStdString()));
        QString status;
        {
            // The window lives in its own scope, so it is destroyed before the language is
            // switched back.
            CopyFixture f;
            f.setOption("AntiClipMethod", 1);
            CVelmoraDlg& window = f.start();
            window.runCommand(command_id::CopyPassword);
            status = window.ui().status->text();
        }
        QTemporaryDir english;
        kestrova::loadLanguage(english.path().toStdString());
        QCOMPARE(status, QStringLiteral("Password copiata in modo sicuro negli Appunti."));
    }

    void lockingAfterAProtectedCopy_data()
    {
        QTest::addColumn<int>("emptyClipboard");
        QTest::newRow("EmptyClipboard set") << 1;
        QTest::newRow("EmptyClipboard not set") << 0;
    }
    // With EmptyClipboard set, locking removes the protected copy entirely; without it, the unread
    // copy survives the lock and still yields the password.
    void lockingAfterAProtectedCopy()
    {
        QFETCH(int, emptyClipboard);
        CopyFixture f;
        f.setOption("AntiClipMethod", 1);
        f.setOption("EmptyClipboard", emptyClipboard);
        CVelmoraDlg& window = f.start();
        window.runCommand(command_id::CopyPassword);
        window.runCommand(command_id::Lock);
        QVERIFY(window.isLocked());
        if (emptyClipboard) {
            // Nothing of the copy is left: no text, no announced format.
            QVERIFY(!window.protectedClipboard().hasPendingText());
            const QMimeData* data = clipboard().mimeData();
            // A null mimeData also counts as empty.
            QVERIFY(!data || (!data->hasText() && !data->hasFormat(HintFormat)));
            QCOMPARE(clipboard().text(), QString());
        } else {
            QCOMPARE(clipboard().text(), QStringLiteral("pw1"));
        }
    }
};

QTEST_MAIN(ProtectedClipboardTest)
#include "ProtectedClipboardTest.moc"
