// The form filler's requests as the running main window answers them, over its real socket.
#include "MainWindowFixture.h"

#include "app/EntryForm.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowUi.h"
#include "controls/CColorEdit.h"
#include "fillerlink/PipeClient.h"
#include "fillerlink/PipeProtocol.h"
#include "tools/gui/CFinderDlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <future>

using namespace main_window_test;
using namespace kestrova::fillerlink;
namespace command_id = kestrova::app::command_id;

namespace {

// FieldSeparator as a string, so expected replies can be built as username + Sep + password; a
// reply of Sep alone is an empty login.
const std::string Sep(FieldSeparator);
// Mail's values hold the login for its URL that a get request returns. Shop's password value is
// empty, which the put test relies on.
const TestEntry Mail{"Mail", {"ann", "pw1", "", "https://mail.example.org/inbox", "", ""}, "Email", 3};
const TestEntry Shop{"Shop", {"carl", "", "", "https://shop.example/", "", ""}, "", 2};

struct FillerLink : MainWindowFixture {
    // Each fixture builds its own repository with the passphrase "secret" and both entries; the
    // capture test later reopens this file to check what was stored.
    std::string repository = makeRepository("Family.kvf", "secret", {Mail, Shop});

    // qFatal aborts the whole test program rather than failing one test, so nothing runs against a
    // window that did not start or does not serve the socket.
    CVelmoraDlg& start()
    {
        if (!startWith(repository, "secret"))
            qFatal("the window did not start");
        if (!window->isServingFiller())
            qFatal("the form filler's socket is not served");
        return *window;
    }

    // One exchange from a client thread while this thread runs the window's events.
    std::optional<std::string> exchange(const std::string& request)
    {
        // The client runs on another thread because the window answers the socket from this
        // thread's event loop, so a blocking exchange here would never get its reply. The lambda
        // copies the request and uses this only for fillerSocket.
        auto reply = std::async(std::launch::async, [this, request] { return PipeClient(fillerSocket()).exchange(request); });
        // Polls every 5 ms, pumping events for up to 5 ms each time, until the client thread has
        // its reply; there is no time limit.
        while (reply.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return reply.get();
    }
};

}  // namespace

class FillerLinkTest : public QObject {
    Q_OBJECT

private slots:
    void aPageGetsItsLoginAndTheTrayIconMoves()
    {
        FillerLink f;
        CVelmoraDlg& window = f.start();
        // A get for a stored URL returns that entry's login, sets the tray animating and changes
        // the idle icon id to 215. An unknown URL gets the empty reply.
        QCOMPARE(f.exchange(getRequest("https://mail.example.org/inbox")), "ann" + Sep + "pw1");
        QCOMPARE(window.tray().idleIconId(), 215);
        QVERIFY(window.tray().isAnimating());
        QCOMPARE(f.exchange(getRequest("https://nowhere.example/")), Sep);
    }

    void aLockedWindowAnswersEmptyAndSaysWhy()
    {
        FillerLink f;
        CVelmoraDlg& window = f.start();
        // Once the lock command has concealed the window, a get returns empty and a set echoes
        // back the given login unchanged, while the tray balloon reports the lock.
        window.runCommand(command_id::Lock);
        QVERIFY(window.isConcealed());
        QCOMPARE(f.exchange(getRequest("https://mail.example.org/inbox")), Sep);
        QCOMPARE(f.exchange(setRequest("https://a.example/", "me", "pw")), "me" + Sep + "pw");
        QVERIFY(window.tray().lastBalloon());
        QCOMPARE(window.tray().lastBalloon()->title, QStringLiteral("Kestrova: Internet Explorer Form Filler"));
        QCOMPARE(window.tray().lastBalloon()->text, QStringLiteral("Status: Locked\nRequesting to access to a locked repository."));
    }

    void aCapturedLoginBecomesANewEntryWhenTheUserAgrees()
    {
        FillerLink f;
        CVelmoraDlg& window = f.start();
        // Answering No leaves the form untouched. The reply echoes the captured login whatever the
        // answer.
        f.dialogs.queueAnswer(DialogAnswer::No);
        QCOMPARE(f.exchange(setRequest("https://forum.example/login", "me", "pw7")), "me" + Sep + "pw7");
        QCOMPARE(f.dialogs.shown().back().message.caption, QStringLiteral("Kestrova Dozi"));
        QVERIFY(window.ui().name->text() != QStringLiteral("https://forum.example/login"));
        QVERIFY(!window.form().isModified());

        // With Yes, the captured URL fills both name and URL, and the login fills username and
        // password, marking the form modified.
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        f.exchange(setRequest("https://forum.example/login", "me", "pw7"));
        QCOMPARE(window.ui().name->text(), QStringLiteral("https://forum.example/login"));
        QCOMPARE(window.ui().url->text(), QStringLiteral("https://forum.example/login"));
        QCOMPARE(window.ui().username->text(), QStringLiteral("me"));
        QCOMPARE(window.form().currentPassword(), QStringLiteral("pw7"));
        QVERIFY(window.form().isModified());
        // Not saved until the user saves it.
        PasswordMap stored(f.repository, Cipher::TripleDes);
        QVERIFY(stored.load("secret").records("secret"));
        QVERIFY(!stored.hasApplication("https://forum.example/login"));
    }

    void addOrEditSiteShowsAKnownSitesApplication()
    {
        FillerLink f;
        CVelmoraDlg& window = f.start();
        // A put for a page on a site already stored, matched by host although the path differs,
        // puts the form in edit mode on that entry and replies with the empty login.
        QCOMPARE(f.exchange(putRequest("https://mail.example.org/compose")), Sep);
        QCOMPARE(window.ui().status->text(),
                 QStringLiteral("An Application from 'mail.example.org' is already present in repository. Edit mode activated."));
        QCOMPARE(window.ui().name->text(), QStringLiteral("Mail"));
        QVERIFY(window.ui().editCheck->isChecked());
        QVERIFY(!window.ui().password->isReadOnly());
        // A known site without a password is captured as a new entry; the empty login asks nothing.
        f.dialogs.clear();
        f.exchange(putRequest("https://shop.example/cart"));
        QVERIFY(f.dialogs.shown().empty());
        QCOMPARE(window.ui().name->text(), QStringLiteral("https://shop.example/cart"));
    }

    void reconnectReplacesTheServerAndKeepsServing()
    {
        FillerLink f;
        CVelmoraDlg& window = f.start();
        // After the restart the window must still be serving, and a fresh client on fillerSocket
        // still gets the login.
        window.restartFormFillerServer();
        QVERIFY(window.isServingFiller());
        QCOMPARE(f.exchange(getRequest("https://mail.example.org/inbox")), "ann" + Sep + "pw1");
    }

    void theFinderRequestFillsTheFinderWithoutSearching()
    {
        FillerLink f;
        CVelmoraDlg& window = f.start();
        // The finder request replies with a plain OK, shows the finder and puts the URL into its
        // edit without running a search. The foreground request then makes the main window
        // visible.
        QCOMPARE(f.exchange(finderRequest("https://mail.example.org/inbox")), std::string("KV_OK"));
        QVERIFY(window.finder()->isVisible());
        QCOMPARE(kestrova::gui::findControl<QLineEdit>(window.finder(), 1154)->text(),
                 QStringLiteral("https://mail.example.org/inbox"));
        QCOMPARE(f.exchange(foregroundRequest()), std::string("KV_OK"));
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(FillerLinkTest)
#include "FillerLinkTest.moc"
