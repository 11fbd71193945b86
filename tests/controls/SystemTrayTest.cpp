/*
 * Drives CSystemTray through Qt's test runner, mostly with the tray query replaced by a lambda, so
 * both the tray and the no-tray paths run on any machine. TrayFixture sends every balloon to a
 * vector that plays the window's status line, so the no-tray fallback is checked by what arrived
 * there and in what order. The retry search for a tray and the icon animation are advanced by
 * calling trayRetryStep and animationStep directly, one step per call, instead of waiting on
 * timers.
 */
#include "controls/CSystemTray.h"
#include "controls/ControlId.h"
#include "controls/Resources.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <vector>

using kestrova::gui::CSystemTray;
using Balloon = CSystemTray::Balloon;
using BalloonIcon = CSystemTray::BalloonIcon;

namespace {

// A tray object with a window, and the balloons that reached the window's status line.
struct TrayFixture {
    QWidget window;
    // Declared after window, so it is destroyed first, while the window it was created on still
    // exists.
    CSystemTray tray;
    // Filled in call order, one entry per balloon the handler receives; tests read it by index or
    // with back().
    std::vector<Balloon> statusLine;

    explicit TrayFixture(bool trayAvailable)
    {
        // Every availability check the tray makes gets this fixed answer for the fixture's whole
        // life.
        tray.setTrayAvailability([trayAvailable] { return trayAvailable; });
        // The handler holds this fixture's address, so balloons land in this object's statusLine.
        tray.setBalloonHandler([this](const Balloon& balloon) { statusLine.push_back(balloon); });
        window.show();
    }
};

bool sameIcon(const QIcon& shown, int iconId)
{
    // Compares rendered 32 by 32 images, so two icons loaded separately from the same id count as
    // equal.
    return shown.pixmap(32, 32).toImage() == kestrova::gui::icon(iconId).pixmap(32, 32).toImage();
}

}  // namespace

class SystemTrayTest : public QObject {
    Q_OBJECT

private slots:
    void offscreenHasNoSystemTray()
    {
        // The fallback below is what the program meets here: the offscreen platform has no tray.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        CSystemTray tray;
        QWidget window;
        // No availability lambda is set here, so create asks the platform, and it still succeeds
        // with no tray.
        QVERIFY(tray.create(&window, "Status: Locked", 139));
        QVERIFY(!tray.hasTray());
    }

    void withoutTrayTheProgramGoesOnAndBalloonsReachTheStatusLine()
    {
        TrayFixture f(false);
        // With no tray, create passes its text on as a balloon with the default title, the
        // Information icon and a ten-second timeout.
        QVERIFY(f.tray.create(&f.window, "Status: Locked", 139));
        QVERIFY(f.tray.isCreated());
        QVERIFY(!f.tray.hasTray());
        QCOMPARE(f.tray.trayIcon(), nullptr);
        QCOMPARE(f.statusLine.size(), std::size_t(1));
        QCOMPARE(f.statusLine[0].text, QStringLiteral("Status: Locked"));
        QCOMPARE(f.statusLine[0].title, QStringLiteral("Kestrova"));
        QCOMPARE(f.statusLine[0].icon, BalloonIcon::Information);
        QCOMPARE(f.statusLine[0].timeoutSeconds, 10);

        QVERIFY(f.tray.setIcon(138));
        QCOMPARE(f.tray.iconId(), 138);
        QVERIFY(f.tray.showBalloon("Status: Unlocked", "Kestrova", BalloonIcon::Warning, 10));
        QCOMPARE(f.statusLine.size(), std::size_t(2));
        QCOMPARE(f.statusLine[1].icon, BalloonIcon::Warning);
        QCOMPARE(f.tray.lastBalloon()->text, QStringLiteral("Status: Unlocked"));
    }

    void withoutTrayMinimiseToTrayMinimisesAndRestoreShowsTheWindow()
    {
        TrayFixture f(false);
        f.tray.create(&f.window, QString(), 139);
        // Without a tray the window is only minimised, not hidden, yet isWindowInTray still tracks
        // the state.
        f.tray.minimiseToTray(&f.window);
        QVERIFY(f.tray.isWindowInTray());
        QVERIFY(f.window.isVisible());  // still reachable from the task bar
        QVERIFY(f.window.windowState() & Qt::WindowMinimized);

        f.tray.maximiseFromTray(&f.window);
        QVERIFY(!f.tray.isWindowInTray());
        QVERIFY(f.window.isVisible());
        QVERIFY(!(f.window.windowState() & Qt::WindowMinimized));
    }

    void withoutBalloonHandlerABalloonReportsFailure()
    {
        CSystemTray tray;
        QWidget window;
        tray.setTrayAvailability([] { return false; });
        tray.create(&window, QString(), 139);
        // With neither a tray nor a handler, the balloon has nowhere to go, so showBalloon returns
        // false.
        QVERIFY(!tray.showBalloon("Status: Locked", "Kestrova", BalloonIcon::Information, 10));
    }

    void createNeedsAnOwnerWindow()
    {
        CSystemTray tray;
        QVERIFY(!tray.create(nullptr, "Status: Locked", 139));
        QVERIFY(!tray.isCreated());
    }

    void balloonTextsAreCutAtTheirLimits()
    {
        TrayFixture f(false);
        f.tray.create(&f.window, QString(), 139);
        // 300 characters of text are cut to 255 and 100 of title to 63, counted in UTF-16 code
        // units.
        f.tray.showBalloon(QString(300, QLatin1Char('t')), QString(100, QLatin1Char('c')), BalloonIcon::Error, 3);
        QCOMPARE(f.statusLine.back().text.size(), 255);
        QCOMPARE(f.statusLine.back().title.size(), 63);
        // A character outside the Basic Multilingual Plane is dropped whole, not halved.
        f.tray.showBalloon(QString(254, QLatin1Char('t')) + QString::fromUtf8("\xF0\x9F\x94\x92"), QString(),
                           BalloonIcon::Error, 3);
        // 254 letters plus a four-byte UTF-8 character make 256 UTF-16 units; a cut at 255 would
        // split the surrogate pair, so both units go.
        QCOMPARE(f.statusLine.back().text, QString(254, QLatin1Char('t')));
    }

    void aTrayThatAppearsLaterGetsTheIcon()
    {
        bool available = false;
        QWidget window;
        CSystemTray tray;
        // The lambda reads the local flag by reference, so flipping it later makes a tray appear.
        tray.setTrayAvailability([&available] { return available; });
        tray.create(&window, QString(), 139);
        // Set while no tray exists; the tray found later must show 138, not the 139 given to
        // create.
        tray.setIcon(138);
        QVERIFY(!tray.hasTray());
        QSignalSpy added(&tray, &CSystemTray::trayAdded);
        QVERIFY(tray.isWaitingForTray());
        tray.trayRetryStep();
        QVERIFY(!tray.hasTray());
        available = true;
        tray.trayRetryStep();
        // The step that finds a tray emits trayAdded exactly once and ends the waiting.
        QCOMPARE(added.count(), 1);
        QVERIFY(tray.hasTray());
        QVERIFY(!tray.isWaitingForTray());
        QVERIFY(sameIcon(tray.trayIcon()->icon(), 138));
        QCOMPARE(tray.trayIcon()->toolTip(), QStringLiteral("Kestrova"));
    }

    void theLookForATrayEndsAfterSixtyTries()
    {
        QWidget window;
        CSystemTray tray;
        tray.setTrayAvailability([] { return false; });
        tray.create(&window, QString(), 139);
        // Waiting holds before each of the first RetryCount steps; one step more ends the search
        // without a tray.
        for (int i = 0; i < CSystemTray::RetryCount; ++i) {
            QVERIFY(tray.isWaitingForTray());
            tray.trayRetryStep();
        }
        tray.trayRetryStep();
        QVERIFY(!tray.isWaitingForTray());
        QVERIFY(!tray.hasTray());
    }

    void withTrayTheIconCarriesTipIconAndMenu()
    {
        TrayFixture f(true);
        QVERIFY(f.tray.create(&f.window, QString(), 139));
        QVERIFY(f.tray.hasTray());
        QSystemTrayIcon* icon = f.tray.trayIcon();
        QCOMPARE(icon->toolTip(), QStringLiteral("Kestrova"));
        QVERIFY(sameIcon(icon->icon(), 139));
        QCOMPARE(icon->contextMenu(), f.tray.taskbarMenu());
        f.tray.setIcon(138);
        QVERIFY(sameIcon(icon->icon(), 138));

        f.tray.minimiseToTray(&f.window);
        QVERIFY(!f.window.isVisible());  // out of the task bar, back through the tray
        f.tray.maximiseFromTray(&f.window);
        QVERIFY(f.window.isVisible());

        // remove succeeds and drops the icon; a second call on the removed tray still returns
        // true.
        QVERIFY(f.tray.remove());
        QCOMPARE(f.tray.trayIcon(), nullptr);
        QVERIFY(f.tray.remove());
        QVERIFY(f.tray.isRemoved());
    }

    void menuCommandsAndDoubleClick()
    {
        TrayFixture f(false);
        f.tray.create(&f.window, QString(), 139);
        QSignalSpy commands(&f.tray, &CSystemTray::menuCommand);
        QMenu* menu = f.tray.taskbarMenu();
        const QList<QAction*> actions = menu->actions();
        // Four actions in order: Show, About, a separator and Exit, with Show as the default.
        QCOMPARE(actions.size(), 4);
        QCOMPARE(actions[0]->text(), QStringLiteral("Show"));
        QCOMPARE(actions[1]->text(), QStringLiteral("About"));
        QVERIFY(actions[2]->isSeparator());
        QCOMPARE(actions[3]->text(), QStringLiteral("Exit"));
        QCOMPARE(menu->defaultAction(), actions[0]);
        QCOMPARE(kestrova::gui::controlId(actions[3]), CSystemTray::ExitCommand);

        actions[3]->trigger();
        actions[1]->trigger();
        // Only the double-click emits, giving ShowCommand; Context and Trigger emit nothing, so
        // three signals arrive in all.
        f.tray.handleActivation(QSystemTrayIcon::DoubleClick);
        f.tray.handleActivation(QSystemTrayIcon::Context);
        f.tray.handleActivation(QSystemTrayIcon::Trigger);
        QCOMPARE(commands.count(), 3);
        QCOMPARE(commands.at(0).at(0).toInt(), CSystemTray::ExitCommand);
        QCOMPARE(commands.at(1).at(0).toInt(), CSystemTray::AboutCommand);
        QCOMPARE(commands.at(2).at(0).toInt(), CSystemTray::ShowCommand);
    }

    void animationStepsThroughTheListThenShowsTheIdleIcon()
    {
        TrayFixture f(true);
        f.tray.create(&f.window, QString(), 139);
        QVERIFY(!f.tray.animate());  // no icon list yet
        f.tray.setIconList(214, 215);
        f.tray.setIdleIcon(215);
        // Five steps give the frames 214, 215, 214, 215, then the idle icon 215 on the last step,
        // which also ends the animation.
        QVERIFY(f.tray.animate(1000, 5));
        QVERIFY(f.tray.isAnimating());

        std::vector<int> shown;
        for (int tick = 0; tick < 5; ++tick) {
            f.tray.animationStep();
            shown.push_back(f.tray.iconId());
        }
        QCOMPARE(shown, (std::vector<int>{214, 215, 214, 215, 215}));
        QVERIFY(!f.tray.isAnimating());
        QVERIFY(sameIcon(f.tray.trayIcon()->icon(), 215));
    }

    void animationWithoutIdleIconReturnsToTheIconBefore()
    {
        TrayFixture f(false);
        f.tray.create(&f.window, QString(), 138);
        f.tray.setIconList({214, 215});
        f.tray.animate(1000, 2);
        f.tray.animationStep();
        QCOMPARE(f.tray.iconId(), 214);
        f.tray.animationStep();
        // With no idle icon set, the last step restores 138, the id the tray had before animating.
        QCOMPARE(f.tray.iconId(), 138);
        QVERIFY(!f.tray.isAnimating());
    }
};

QTEST_MAIN(SystemTrayTest)
#include "SystemTrayTest.moc"
