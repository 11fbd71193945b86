// Locking the main window: closing to the tray (at once or after AskPassphraseTime minutes), the
// Lock command and button, the inactivity check, the clipboard on lock, and the unlock from the
// tray with its three outcomes. Also the copies of entry fields to the clipboard.
#include "MainWindowFixture.h"

#include "app/EntryForm.h"
#include "app/LockController.h"
#include "app/MainWindowTexts.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowUi.h"
#include "controls/CButtonST.h"
#include "controls/CColorEdit.h"
#include "controls/CSystemTray.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <climits>

using namespace main_window_test;
using kestrova::app::LockController;
using kestrova::app::ProcessExitRequested;
using kestrova::gui::CSystemTray;
namespace button_id = kestrova::app::button_id;
namespace command_id = kestrova::app::command_id;

namespace {

// Texts of the tray balloons shown on a lock and on a close to the tray that stays unlocked.
const QString Locked = QStringLiteral("Status: Locked");
const QString Unlocked = QStringLiteral("Status: Unlocked");
// The line a failed tray unlock writes last; it starts at the closing bracket, so whatever comes
// before that bracket on the log line is not compared.
const std::string WrongUnlockLog =
    "] * WARNING: TrayIcon Login-Failed attempt to access to this repository with wrong passphrase\r\n";

// A window started over a small repository whose passphrase is "secret".
struct LockFixture : MainWindowFixture {
    // Mail fills every field used by the copy tests, in the order username, password, note, URL
    // and extra, with the fifth left empty; Notes has an empty password for the masked-empty case.
    std::string repository = makeRepository(
        "Family.kvf", "secret",
        {{"Mail", {"ann", "pw1", "first line\nsecond line", "https://mail.example.org", "", "extra1"}, ""},
         {"Notes", {"", "", "just a note", "", "", ""}, ""}});

    // A fixture without a started window is of no use, so a failed start aborts the whole run
    // instead of failing one check.
    CVelmoraDlg& start()
    {
        if (!startWith(repository, "secret"))
            qFatal("the window did not start");
        return *window;
    }
    std::string log() const { return logOf(repository); }
    // Only a whole log line matches: it needs the "] " before it and the CRLF after it, so a
    // longer line containing the text does not count.
    bool logHolds(const std::string& line) const { return log().find("] " + line + "\r\n") != std::string::npos; }

};

// The full locked appearance: locked and concealed, the window in the tray with the same icon id
// 138 as current and idle icon, and a ten-second information balloon. As QVERIFY returns only from
// this helper, the calling test goes on after a failed check here.
void verifyLocked(CVelmoraDlg& window)
{
    QVERIFY(window.isLocked());
    QVERIFY(window.isConcealed());
    QVERIFY(window.tray().isWindowInTray());
    QCOMPARE(window.tray().iconId(), 138);
    QCOMPARE(window.tray().idleIconId(), 138);
    QCOMPARE(window.tray().lastBalloon()->text, Locked);
    QCOMPARE(window.tray().lastBalloon()->title, QStringLiteral("Kestrova"));
    QCOMPARE(window.tray().lastBalloon()->icon, CSystemTray::BalloonIcon::Information);
    QCOMPARE(window.tray().lastBalloon()->timeoutSeconds, 10);
}

}  // namespace

class LockTest : public QObject {
    Q_OBJECT

private slots:
    void closingWithAskPassphraseTime0LocksAtOnce()
    {
        LockFixture f;
        f.setOption("AskPassphraseTime", 0);
        CVelmoraDlg& window = f.start();
        // The soft keyboard is opened first so the close can be seen to take it along.
        window.pressButton(button_id::SoftKeyboard);
        QVERIFY(window.softKeyboard()->isVisible());

        window.close();
        verifyLocked(window);
        // With 0 minutes the close locks on its own, so timer 2 is never started.
        QVERIFY(!window.lockController().trayLockTimer().isActive());
        // The companion windows go with it.
        QVERIFY(!window.softKeyboard()->isVisible());
        QVERIFY(!window.loginDialog()->isVisible());
        // Closing is no lock command: nothing is logged.
        QVERIFY(!f.logHolds("Repository Locked"));
    }

    // A close with 5 minutes waiting leaves the window unlocked in the tray, with a warning
    // balloon, until timer 2 fires.
    void closingWithAskPassphraseTime5StaysUnlockedUntilTimer2()
    {
        LockFixture f;
        f.setOption("AskPassphraseTime", 5);
        CVelmoraDlg& window = f.start();

        window.close();
        QVERIFY(!window.isLocked());
        QVERIFY(!window.isConcealed());
        QVERIFY(window.tray().isWindowInTray());
        QCOMPARE(window.tray().iconId(), 139);
        QCOMPARE(window.tray().lastBalloon()->text, Unlocked);
        QCOMPARE(window.tray().lastBalloon()->icon, CSystemTray::BalloonIcon::Warning);
        QTimer& timer2 = window.lockController().trayLockTimer();
        QVERIFY(timer2.isActive());
        QVERIFY(timer2.isSingleShot());
        // 5 minutes × 60000 ms = 300000 ms, fired once.
        QCOMPARE(timer2.interval(), 5 * 60000);

        // Back before the five minutes: still unlocked, and timer 2 no longer runs.
        window.onShowRequested();
        QVERIFY(window.isVisible() && !window.isMinimized());
        QVERIFY(!timer2.isActive());
        QVERIFY(!window.isLocked());

        // Again to the tray; this time timer 2 fires.
        window.close();
        QVERIFY(timer2.isActive());
        // The slot is called directly instead of waiting five real minutes.
        window.lockController().onTrayLockTimer();
        QVERIFY(!timer2.isActive());
        verifyLocked(window);
    }

    // The period is minutes × 60000 computed in 32 bits, wrapping on overflow, with the Never
    // value raised to INT_MAX.
    void trayLockPeriodIsThe32BitProductLimitedToWhatATimerTakes_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("1 minute") << 1 << 60000;
        QTest::newRow("5 minutes") << 5 << 300000;
        // 35791 × 60000 = 2147460000 is below INT_MAX (2147483647); 35792 × 60000 = 2147520000
        // would not fit.
        QTest::newRow("35791 minutes, the last that fits") << 35791 << 2147460000;
        // 71583 × 60 000 = 4 294 980 000 wraps around 2^32 to 12 704.
        QTest::newRow("wrapped product") << 71583 << 12704;
        // Never is not computed by the product; it takes the largest interval an int holds.
        QTest::newRow("Never: above what a timer takes") << int(LockController::NeverMinutes) << INT_MAX;
    }
    void trayLockPeriodIsThe32BitProductLimitedToWhatATimerTakes()
    {
        QFETCH(int, minutes);
        QFETCH(int, milliseconds);
        QCOMPARE(LockController::trayLockMilliseconds(minutes), milliseconds);
    }

    void inactivityLocksAfterInactivityTimerSeconds()
    {
        LockFixture f;
        f.setOption("InactivityTimer", 60);
        CVelmoraDlg& window = f.start();
        // 59 seconds is one below the InactivityTimer of 60.
        std::uint32_t idle = 59;
        window.lockController().setIdleSeconds([&idle] { return idle; });
        QTimer& timer3 = window.lockController().inactivityTimer();
        QVERIFY(timer3.isActive());
        // The check polls every 10000 ms whatever the inactivity limit.
        QCOMPARE(timer3.interval(), 10000);

        window.onInactivityTimer();
        QVERIFY(!window.isLocked());
        QVERIFY(!f.logHolds("Detected User Inactivity"));
        QVERIFY(timer3.isActive());

        // Exactly 60 seconds locks, so the limit itself counts as inactive.
        idle = 60;
        window.onInactivityTimer();
        verifyLocked(window);
        const std::string log = f.log();
        const auto detected = log.find("] Detected User Inactivity\r\n");
        const auto locked = log.find("] Repository Locked\r\n");
        // The detection must be logged before the lock, and both must be present.
        QVERIFY2(detected != std::string::npos && locked != std::string::npos && detected < locked, log.c_str());
        QVERIFY(timer3.isActive());

        // Already concealed: no second detection.
        idle = 600;
        window.onInactivityTimer();
        // A concealed window is not checked again, so the count stays 1 even at 600 seconds idle,
        // while the timer keeps running.
        QCOMPARE(QString::fromStdString(f.log()).count(QStringLiteral("Detected User Inactivity")), 1);
        QVERIFY(timer3.isActive());
    }

    // InactivityTimer 0 turns detection off: a million seconds idle neither locks nor hides the
    // window.
    void inactivityTimer0NeverLocks()
    {
        LockFixture f;
        f.setOption("InactivityTimer", 0);
        CVelmoraDlg& window = f.start();
        window.lockController().setIdleSeconds([] { return std::uint32_t(1000000); });
        window.onInactivityTimer();
        QVERIFY(!window.isLocked());
        QVERIFY(window.isVisible());
    }

    // The menu command and the Lock button lock alike, but only the command writes "Repository
    // Locked" to the log.
    void theLockCommandLogsAndTheLockButtonDoesNot_data()
    {
        QTest::addColumn<bool>("button");
        QTest::newRow("menu Lock") << false;
        QTest::newRow("Lock button") << true;
    }
    void theLockCommandLogsAndTheLockButtonDoesNot()
    {
        QFETCH(bool, button);
        LockFixture f;
        // Even with minutes to wait, a lock command locks at once.
        f.setOption("AskPassphraseTime", 5);
        CVelmoraDlg& window = f.start();
        auto* lockButton = window.ui().button(button_id::Lock);
        // The tooltip is cleared first so the check below shows that only the button path sets it
        // again.
        lockButton->setToolTip(QString());
        if (button)
            window.pressButton(button_id::Lock);
        else
            window.ui().action(command_id::Lock)->trigger();

        verifyLocked(window);
        QVERIFY(!window.lockController().trayLockTimer().isActive());
        // Logged for the menu row, not for the button row.
        QCOMPARE(f.logHolds("Repository Locked"), !button);
        QCOMPARE(lockButton->toolTip(), button ? QStringLiteral("Lock Repository") : QString());
    }

    void lockingEmptiesTheClipboardWhenEmptyClipboardIsSet_data()
    {
        QTest::addColumn<int>("emptyClipboard");
        QTest::newRow("set") << 1;
        QTest::newRow("not set") << 0;
    }
    void lockingEmptiesTheClipboardWhenEmptyClipboardIsSet()
    {
        QFETCH(int, emptyClipboard);
        LockFixture f;
        f.setOption("EmptyClipboard", emptyClipboard);
        CVelmoraDlg& window = f.start();
        // A value copied before the lock; it must be gone after the lock only when EmptyClipboard
        // is 1.
        QGuiApplication::clipboard()->setText(QStringLiteral("pw1"));

        window.runCommand(command_id::Lock);
        QVERIFY(window.isLocked());
        QCOMPARE(QGuiApplication::clipboard()->text(), emptyClipboard ? QString() : QStringLiteral("pw1"));
    }

    // The unlock answered with code 2, which this test's name calls Cancel, leaves the window
    // locked in the tray and the program running, with no success line logged.
    void unlockWithCancelStaysLockedInTheTray()
    {
        LockFixture f;
        CVelmoraDlg& window = f.start();
        window.runCommand(command_id::Lock);
        bool wasUnlockDialog = false;
        // The answer is set up before onShowRequested because the unlock dialog opens and closes
        // inside that call.
        f.answerUnlock("", 2, &wasUnlockDialog, f.repository);
        window.onShowRequested();
        QVERIFY(wasUnlockDialog);
        QVERIFY(window.isLocked());
        QVERIFY(window.isConcealed());
        QVERIFY(window.tray().isWindowInTray());
        QCOMPARE(window.tray().iconId(), 138);
        QVERIFY(!f.exits.exited());
        QVERIFY(!f.logHolds("TrayIcon passphrase successfully entered."));
    }

    void unlockWithAWrongPassphraseEndsTheProgram()
    {
        LockFixture f;
        f.setOption("EmptyClipboard", 1);
        CVelmoraDlg& window = f.start();
        window.runCommand(command_id::Lock);
        // The text is set after the lock, so the lock's own emptying cannot account for the empty
        // clipboard checked below; the failed unlock clears it itself.
        QGuiApplication::clipboard()->setText(QStringLiteral("copied after the lock"));
        bool wasUnlockDialog = false;
        // Letter case counts.
        f.answerUnlock("Secret", 1, &wasUnlockDialog, f.repository);
        // Ending the program is thrown as ProcessExitRequested, so the test survives it and can
        // inspect what was left.
        QVERIFY_THROWS_EXCEPTION(ProcessExitRequested, window.onShowRequested());
        QVERIFY(wasUnlockDialog);
        // Exactly one exit was requested, with code -3.
        QCOMPARE(f.exits.codes(), std::vector<int>{-3});
        const auto& box = f.dialogs.shown().back().message;
        QCOMPARE(box.text, QStringLiteral("Passphrase doesn't match. Program Abort."));
        QCOMPARE(box.caption, QStringLiteral("Error"));
        QCOMPARE(box.icon, kestrova::MessageIcon::Error);
        QVERIFY(window.tray().isRemoved());
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        const std::string log = f.log();
        // The warning must be the last line in the log, so nothing is written after the failed
        // unlock.
        QVERIFY2(log.size() >= WrongUnlockLog.size() &&
                     log.compare(log.size() - WrongUnlockLog.size(), WrongUnlockLog.size(), WrongUnlockLog) == 0,
                 log.c_str());
    }

    // The Lock button, which logs no lock, still allows an unlock that logs its success and brings
    // the window back out of the tray.
    void unlockWithTheRightPassphraseShowsTheWindow()
    {
        LockFixture f;
        CVelmoraDlg& window = f.start();
        window.pressButton(button_id::Lock);
        QVERIFY(window.isLocked());
        bool wasUnlockDialog = false;
        f.answerUnlock("secret", 1, &wasUnlockDialog, f.repository);
        window.onShowRequested();
        QVERIFY(wasUnlockDialog);
        QVERIFY(!f.exits.exited());
        QVERIFY(!window.isLocked());
        QVERIFY(!window.isConcealed());
        QCOMPARE(window.tray().iconId(), 139);
        QVERIFY(window.isVisible() && !window.isMinimized());
        QVERIFY(!window.tray().isWindowInTray());
        QVERIFY(f.logHolds("TrayIcon passphrase successfully entered."));
    }

    void copyCommandsPutTheFieldOnTheClipboard_data()
    {
        QTest::addColumn<int>("command");
        // Rows with a nonzero button press that button; the others run the command itself.
        QTest::addColumn<int>("button");  // 0: run from the menu
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("status");
        QTest::newRow("username button") << int(command_id::CopyUsername) << int(button_id::CopyUsername) << "ann"
                                         << "Username copied to Clipboard.";
        QTest::newRow("username menu") << int(command_id::CopyUsername) << 0 << "ann"
                                       << "Username copied to Clipboard.";
        QTest::newRow("password button") << int(command_id::CopyPassword) << int(button_id::CopyPassword) << "pw1"
                                         << "Password copied to Clipboard.";
        QTest::newRow("password menu") << int(command_id::CopyPassword) << 0 << "pw1"
                                       << "Password copied to Clipboard.";
        QTest::newRow("note") << int(command_id::CopyNote) << 0 << "first line\nsecond line"
                              << "Notes copied to Clipboard.";
        QTest::newRow("URL") << int(command_id::CopyUrl) << 0 << "https://mail.example.org"
                             << "URL copied to Clipboard.";
        QTest::newRow("extra field") << int(command_id::CopyExtra) << 0 << "extra1"
                                     << "Extra Password/Sensitive Data Field copied to Clipboard.";
    }
    // With AntiClipMethod 0 the copy is a plain one, set with a password hint for clipboard
    // managers.
    void copyCommandsPutTheFieldOnTheClipboard()
    {
        QFETCH(int, command);
        QFETCH(int, button);
        QFETCH(QString, value);
        QFETCH(QString, status);
        LockFixture f;
        f.setOption("AntiClipMethod", 0);
        // The masked username is still copied with its real value.
        f.setOption("HideUsernames", 1);
        CVelmoraDlg& window = f.start();
        window.form().showEntry(QStringLiteral("Mail"));
        // The password field shows the mask, yet the copy below gives the stored value.
        QCOMPARE(window.ui().password->text(), QString::fromLatin1(kestrova::app::PasswordMask));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        if (button) {
            // The tooltip is emptied so the check after the press shows that the press puts one
            // back.
            window.ui().button(button)->setToolTip(QString());
            window.pressButton(button);
            QVERIFY(!window.ui().button(button)->toolTip().isEmpty());
        } else {
            window.runCommand(command);
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), value);
        QCOMPARE(window.ui().status->text(), status);
        // Marked for clipboard managers as a password, yet ordinary text that may be pasted again.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")),
                 QByteArray("secret"));
        // A second read still gives the value, unlike the protected copy at the end of this file.
        QCOMPARE(QGuiApplication::clipboard()->text(), value);
    }

    // Notes has an empty password but shows the mask like any other entry; copying it gives an
    // empty text, not the mask.
    void copyingAnEmptyMaskedPasswordCopiesAnEmptyText()
    {
        LockFixture f;
        f.setOption("AntiClipMethod", 0);
        CVelmoraDlg& window = f.start();
        window.form().showEntry(QStringLiteral("Notes"));
        QCOMPARE(window.ui().password->text(), QString::fromLatin1(kestrova::app::PasswordMask));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        window.runCommand(command_id::CopyPassword);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    void copiesNeverGiveAnEarlierEntrysSecret()
    {
        LockFixture f;
        f.setOption("AntiClipMethod", 0);
        CVelmoraDlg& window = f.start();
        window.form().showEntry(QStringLiteral("Mail"));
        // A password typed over in edit mode is copied as typed.
        window.ui().editCheck->click();
        window.ui().password->setText(QStringLiteral("typed"));
        window.runCommand(command_id::CopyPassword);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("typed"));
        // A form cleared for a new entry copies what is typed there, not Mail's password.
        window.form().clear();
        window.runCommand(command_id::CopyPassword);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        window.ui().username->setText(QStringLiteral("new user"));
        window.runCommand(command_id::CopyUsername);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("new user"));
    }

    void aLockedWindowShownByTheDesktopAsksForThePassphraseFirst()
    {
        // Without a tray a locked window only minimises; bringing it back shows nothing of the
        // repository until the unlock succeeded.
        LockFixture f;
        CVelmoraDlg& window = f.start();
        window.form().showEntry(QStringLiteral("Mail"));
        window.pressButton(button_id::Lock);
        QVERIFY(window.isLocked());
        QVERIFY(!window.ui().client->isVisible());
        QVERIFY(!window.menuBar()->isEnabled());

        bool wasUnlockDialog = false;
        // Showing the window queues the unlock instead of running it at once, so the answer set up
        // after this line is still in place when the dialog opens.
        window.showNormal();  // queues the unlock; the answer below is queued after it
        f.answerUnlock("secret", 1, &wasUnlockDialog, f.repository);
        // QTRY_VERIFY keeps processing events until the queued unlock has run or the timeout ends.
        QTRY_VERIFY(!window.isLocked());
        QVERIFY(wasUnlockDialog);
        QVERIFY(window.ui().client->isVisible());
        QVERIFY(window.menuBar()->isEnabled());
        QVERIFY(f.logHolds("TrayIcon passphrase successfully entered."));
    }

    void withoutATrayTheLockedWindowUnlocksFromItself()
    {
        // A bare X server has neither a tray nor a task bar: the locked window stays on screen and
        // its Unlock button is the way back; a cancelled unlock leaves it there for another try.
        LockFixture f;
        CVelmoraDlg& window = f.start();
        // Under the test's display there is no tray, which selects the path where the locked
        // window stays on screen.
        QVERIFY(!window.tray().hasTray());
        window.pressButton(button_id::Lock);
        QVERIFY(window.isLocked());
        QVERIFY(window.ui().unlockButton->isVisibleTo(&window));

        // No flag is passed here; the cancelled try is seen only in the window staying locked.
        f.answerUnlock("", 2);
        window.ui().unlockButton->click();
        QVERIFY(window.isLocked());
        QVERIFY(window.ui().unlockButton->isVisibleTo(&window));

        bool wasUnlockDialog = false;
        f.answerUnlock("secret", 1, &wasUnlockDialog, f.repository);
        window.ui().unlockButton->click();
        QVERIFY(!window.isLocked());
        QVERIFY(wasUnlockDialog);
        QVERIFY(window.ui().client->isVisibleTo(&window));
        QVERIFY(!window.ui().unlockButton->isVisibleTo(&window));
    }

    // The lock must close a message box that is already open when the inactivity tick comes.
    void aLockClosesTheMessageBoxesOfTheWindow()
    {
        // Repository Info (path, entry count) open when the inactivity lock comes.
        LockFixture f;
        f.setOption("InactivityTimer", 60);
        CVelmoraDlg& window = f.start();
        // 60 seconds reaches the InactivityTimer of 60, so the tick below locks.
        window.lockController().setIdleSeconds([] { return 60u; });
        kestrova::app::MessageBoxDialogs boxes(&window);
        bool openAfterLock = true;
        // The single shot runs once the box's modal loop is running; it fires the tick from inside
        // the box and clicks OK only if the box survived, so a failing test still returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                qFatal("the message box is not open");
            window.onInactivityTimer();
            openAfterLock = box->isVisible();
            if (openAfterLock)
                box->button(QMessageBox::Ok)->click();
        });
        // This call blocks until the box closes, by the lock or by the fallback click.
        boxes.information(QStringLiteral("Repository Info\n\n Path:") + QString::fromStdString(f.repository));
        QVERIFY(!openAfterLock);
        verifyLocked(window);
    }

    void aQuestionClosedByTheLockIsAnsweredNo()
    {
        LockFixture f;
        CVelmoraDlg& window = f.start();
        kestrova::app::MessageBoxDialogs questions(&window);
        bool openAfterLock = true;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                qFatal("the question is not open");
            // The lock comes while the exit question is open.
            window.pressButton(button_id::Lock);
            openAfterLock = box->isVisible();
            if (openAfterLock)
                box->button(QMessageBox::Yes)->click();
        });
        // A question closed by a lock returns No, so no action asked about is carried out.
        QCOMPARE(questions.askYesNo(QStringLiteral("Do you really want to exit?")), DialogAnswer::No);
        QVERIFY(!openAfterLock);
        QVERIFY(window.isLocked());
    }

    void withClipboardProtectionTheCopiesAreProtected()
    {
        LockFixture f;
        f.setOption("AntiClipMethod", 1);
        CVelmoraDlg& window = f.start();
        window.form().showEntry(QStringLiteral("Mail"));
        // Clipboard protection keeps the copy button and menu command enabled.
        QVERIFY(window.ui().button(button_id::CopyPassword)->isEnabled());
        QVERIFY(window.ui().action(command_id::CopyPassword)->isEnabled());
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        window.runCommand(command_id::CopyPassword);
        // Never a plain copy: one reader gets the password, the next one nothing.
        QCOMPARE(window.ui().status->text(), QStringLiteral("Password safely copied to Clipboard."));
        // The two reads back to back show the protected copy: the first reader gets the password,
        // the second an empty text.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pw1"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }
};

QTEST_MAIN(LockTest)
#include "LockTest.moc"
