// The option pages one by one: the states their controls open in, what clicks and the spin
// controls change, and what each page reads back when the sheet closes with OK (clamps, the cap
// of 99 copies, the encodings of Always and Never). The PassKeys page has a test of its own.
#include "controls/ControlId.h"
#include "controls/SpinArrows.h"
#include "repository/Reporter.h"
#include "settings/RegistryInit.h"
#include "settings/gui/COptionsBackups.h"
#include "settings/gui/COptionsEncryption.h"
#include "settings/gui/COptionsPreferences.h"
#include "settings/gui/COptionsSecurity.h"
#include "settings/gui/COptionsTrayIcon.h"
#include "settings/gui/COptionsWebAutoFiller.h"
#include "support/qt/RecordingOptionsHost.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <cstdint>

using kestrova::CollectingReporter;
using kestrova::MessageIcon;
using kestrova::RegistryInit;
using kestrova::gui::COptionsBackups;
using kestrova::gui::COptionsEncryption;
using kestrova::gui::COptionsPreferences;
using kestrova::gui::COptionsSecurity;
using kestrova::gui::COptionsTrayIcon;
using kestrova::gui::COptionsWebAutoFiller;
using kestrova::gui::findControl;
using kestrova::gui::SpinArrows;

namespace {

// The tray minutes value meaning the tray never locks; 0 stands for Always in the rows below.
constexpr std::int32_t Never = RegistryInit::NeverLockInTray;

// Finds a control on the page by its numeric id and type; the ids are the pages' own, e.g. 1123
// and 1124 for the Always and Never boxes.
QAbstractButton* button(const QWidget& page, int id)
{
    return findControl<QAbstractButton>(&page, id);
}

QLineEdit* edit(const QWidget& page, int id)
{
    return findControl<QLineEdit>(&page, id);
}

SpinArrows* spin(const QWidget& page, int id)
{
    return findControl<SpinArrows>(&page, id);
}

// A check box's state as one text: "on" or "off", then "/disabled" when it cannot be clicked.
QString boxState(const QAbstractButton* box)
{
    return QString(box->isChecked() ? "on" : "off") + (box->isEnabled() ? "" : "/disabled");
}

// Clicks the buttons named in `clicks` ("always", "never", "up", "down" for the spin arrows).
void clickTrayControls(COptionsTrayIcon& page, const QStringList& clicks)
{
    // Clicks are applied in order, so "always", "always" checks and then clears the box; any other
    // word is ignored.
    for (const QString& click : clicks) {
        if (click == "always")
            button(page, 1123)->click();
        else if (click == "never")
            button(page, 1124)->click();
        else if (click == "up")
            spin(page, 1067)->upArrow()->click();
        else if (click == "down")
            spin(page, 1067)->downArrow()->click();
    }
}

}  // namespace

// Each private slot is a Qt test; a slot ending in _data supplies the rows for the slot of the
// same name, and QFETCH and QTEST read those rows' columns.
class OptionsPagesTest : public QObject {
    Q_OBJECT

private slots:
    // --- Tray Icon ---------------------------------------------------------------------------

    void trayPageFollowsItsMinutesAndClicks_data()
    {
        // Columns: the minutes the page opens with, the clicks made, the expected states of Always
        // and Never, the minutes edit text, whether the edit and spin are enabled, and
        // page.minutes after the clicks.
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("always");
        QTest::addColumn<QString>("never");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("minutesEnabled");
        QTest::addColumn<int>("minutesAfter");

        // Opening on 0 checks Always, disables Never and the minutes controls, and shows 1 because
        // 0 is not a number of minutes; page.minutes follows clicks at once, not only on readBack.
        QTest::newRow("opened on Always") << 0 << QStringList() << "on" << "off/disabled" << "1" << false << 0;
        QTest::newRow("opened on Never") << Never << QStringList() << "off/disabled" << "on" << "1" << false << Never;
        QTest::newRow("opened on minutes") << 15 << QStringList() << "off" << "off" << "15" << true << 15;
        QTest::newRow("Always set") << 15 << QStringList{"always"} << "on" << "off/disabled" << "15" << false << 0;
        // Clearing Always takes the minutes from the spin again, so 15 comes back rather than 0.
        QTest::newRow("Always set and cleared: minutes from the spin")
            << 15 << QStringList{"always", "always"} << "off" << "off" << "15" << true << 15;
        // Opened on Always, the spin holds 1, so clearing the box gives 1 minute.
        QTest::newRow("Always cleared after opening on it") << 0 << QStringList{"always"} << "off" << "off" << "1"
                                                            << true << 1;
        QTest::newRow("Never set") << 15 << QStringList{"never"} << "off/disabled" << "on" << "15" << false << Never;
        QTest::newRow("Never cleared after opening on it") << Never << QStringList{"never"} << "off" << "off" << "1"
                                                           << true << 1;
        // Never is disabled while Always is checked, so its click changes nothing.
        QTest::newRow("Never cannot be clicked under Always")
            << 15 << QStringList{"always", "never"} << "on" << "off/disabled" << "15" << false << 0;
        // Each up click adds one minute: 15, 16, 17.
        QTest::newRow("spin up") << 15 << QStringList{"up", "up"} << "off" << "off" << "17" << true << 17;
        // The spin's bottom is 0: the first down click goes from 1 to 0 and the second leaves it
        // there.
        QTest::newRow("spin down at the bottom stays") << 1 << QStringList{"down", "down"} << "off" << "off" << "0"
                                                       << true << 0;
        // 120 is the spin's top, so an up click leaves it at 120.
        QTest::newRow("spin top") << 120 << QStringList{"up"} << "off" << "off" << "120" << true << 120;
    }

    void trayPageFollowsItsMinutesAndClicks()
    {
        QFETCH(int, minutes);
        QFETCH(QStringList, clicks);
        COptionsTrayIcon page;
        page.minutes = minutes;
        page.openPage();
        clickTrayControls(page, clicks);

        QTEST(boxState(button(page, 1123)), "always");
        QTEST(boxState(button(page, 1124)), "never");
        QTEST(edit(page, 1066)->text(), "shown");
        QTEST(edit(page, 1066)->isEnabled(), "minutesEnabled");
        QTEST(spin(page, 1067)->isEnabled(), "minutesEnabled");
        QTEST(int(page.minutes), "minutesAfter");
    }

    // readBack takes the minutes from the edit text unless Always (0) or Never is checked.
    void trayPageReadsTheEditUnlessAlwaysOrNeverIsChecked_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");

        QTest::newRow("typed minutes") << 15 << QStringList() << "45" << 45;
        // readBack does not clamp to the spin's 0 to 120 range, so 500 typed is stored as 500.
        QTest::newRow("typed beyond the spin") << 15 << QStringList() << "500" << 500;
        QTest::newRow("Always whatever the edit shows") << 15 << QStringList{"always"} << "45" << 0;
        QTest::newRow("Never whatever the edit shows") << 15 << QStringList{"never"} << "45" << Never;
        QTest::newRow("opened on Never") << Never << QStringList() << "45" << Never;
        // Opened on Always and cleared, the typed 30 is read as any other minutes.
        QTest::newRow("Always cleared") << 0 << QStringList{"always"} << "30" << 30;
    }

    void trayPageReadsTheEditUnlessAlwaysOrNeverIsChecked()
    {
        QFETCH(int, minutes);
        QFETCH(QStringList, clicks);
        QFETCH(QString, typed);
        COptionsTrayIcon page;
        page.minutes = minutes;
        page.openPage();
        clickTrayControls(page, clicks);
        edit(page, 1066)->setText(typed);
        page.readBack();
        QTEST(int(page.minutes), "stored");
    }

    // --- Security ----------------------------------------------------------------------------

    void securityPageOpensOnItsValues_data()
    {
        QTest::addColumn<bool>("constructorDefaults");
        // The boxes in id order: empty clipboard, clipboard protection, hide usernames, hide on
        // edit mode, inactivity lock, lock on desktop lock; 1089 is the delay edit and 1167 its
        // spin.
        QTest::addColumn<QStringList>("boxes");  // 1069 to 1074
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("delayEnabled");

        // Defaults are 20 seconds with the inactivity lock box on and the delay controls enabled.
        QTest::newRow("constructor defaults") << true << QStringList{"on", "on", "off", "off", "on", "on"} << "20" << true;
        // Seconds of 0 show the lock box unchecked, 0 in the edit and the delay controls disabled.
        QTest::newRow("every value turned") << false << QStringList{"off", "off", "on", "on", "off", "off"} << "0" << false;
    }

    void securityPageOpensOnItsValues()
    {
        QFETCH(bool, constructorDefaults);
        COptionsSecurity page;
        if (!constructorDefaults) {
            page.emptyClipboard = false;
            page.clipboardProtection = false;
            page.hideUsernames = true;
            page.hideOnEditMode = true;
            page.seconds = 0;
            page.lockOnDesktopLock = false;
        }
        page.openPage();
        QStringList boxes;
        for (int id = 1069; id <= 1074; ++id)
            boxes << boxState(button(page, id));
        QTEST(boxes, "boxes");
        QTEST(edit(page, 1089)->text(), "shown");
        QTEST(edit(page, 1089)->isEnabled(), "delayEnabled");
        QTEST(spin(page, 1167)->isEnabled(), "delayEnabled");
        // The spin control stays within its range while the edit shows 0 for off.
        QCOMPARE(spin(page, 1167)->value(), constructorDefaults ? 20 : 5);
    }

    void securityPageInactivityLockClicks_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("secondsAfter");
        QTest::addColumn<bool>("on");

        // Unchecking the lock box sets seconds to 0; checking it sets the shortest delay, 5, never
        // the value held before, so 300 off and on again gives 5.
        QTest::newRow("turned off") << 20 << 1 << 0 << false;
        QTest::newRow("turned on at the shortest delay") << 0 << 1 << 5 << true;
        QTest::newRow("on and off again") << 0 << 2 << 0 << false;
        QTest::newRow("off and on again: not the old delay") << 300 << 2 << 5 << true;
    }

    void securityPageInactivityLockClicks()
    {
        QFETCH(int, seconds);
        QFETCH(int, clicks);
        COptionsSecurity page;
        page.seconds = seconds;
        page.openPage();
        for (int i = 0; i < clicks; ++i)
            button(page, 1073)->click();

        QTEST(int(page.seconds), "secondsAfter");
        QTEST(button(page, 1073)->isChecked(), "on");
        QTEST(edit(page, 1089)->isEnabled(), "on");
        QTEST(spin(page, 1167)->isEnabled(), "on");
        // After any clicks the edit shows the current seconds.
        QCOMPARE(edit(page, 1089)->text(), QString::number(page.seconds));
    }

    // The spin writes both the edit and page.seconds at once; its top is 3600, so a second up
    // click from 3600 changes nothing.
    void securityPageSpinWritesTheEditAndTheSeconds()
    {
        COptionsSecurity page;
        page.seconds = 3599;
        page.openPage();
        spin(page, 1167)->upArrow()->click();
        QCOMPARE(edit(page, 1089)->text(), QStringLiteral("3600"));
        QCOMPARE(page.seconds, 3600);
        spin(page, 1167)->upArrow()->click();
        QCOMPARE(page.seconds, 3600);
    }

    // With the lock box checked, readBack clamps the typed delay to 5..3600; 0 and an empty edit
    // count as too short, e.g. 5000 becomes 3600. With the box unchecked it stores 0.
    void securityPageReadsTheDelayClamped_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");

        QTest::newRow("within the range") << 20 << "300" << 300;
        QTest::newRow("below: the shortest") << 20 << "2" << 5;
        QTest::newRow("zero while on: the shortest") << 20 << "0" << 5;
        QTest::newRow("empty while on: the shortest") << 20 << "" << 5;
        QTest::newRow("above: the longest") << 20 << "5000" << 3600;
        QTest::newRow("box unchecked: off whatever the edit holds") << 0 << "300" << 0;
    }

    void securityPageReadsTheDelayClamped()
    {
        QFETCH(int, seconds);
        QFETCH(QString, typed);
        COptionsSecurity page;
        page.seconds = seconds;
        page.openPage();
        edit(page, 1089)->setText(typed);
        page.readBack();
        QTEST(int(page.seconds), "stored");
    }

    // Each flag follows its box on the click itself, and readBack keeps the clicked values; 1073
    // is left out because it drives the seconds, checked above.
    void securityPageFlagsFollowTheirBoxes()
    {
        COptionsSecurity page;
        page.openPage();
        for (int id : {1069, 1070, 1071, 1072, 1074})
            button(page, id)->click();
        QVERIFY(!page.emptyClipboard);
        QVERIFY(!page.clipboardProtection);
        QVERIFY(page.hideUsernames);
        QVERIFY(page.hideOnEditMode);
        QVERIFY(!page.lockOnDesktopLock);
        page.readBack();
        QVERIFY(!page.emptyClipboard);
        QVERIFY(!page.clipboardProtection);
        QVERIFY(page.hideUsernames);
        QVERIFY(page.hideOnEditMode);
        QVERIFY(!page.lockOnDesktopLock);
    }

    // --- Auto Backup -------------------------------------------------------------------------

    void backupsPageOpensOnItsCount_data()
    {
        // Count 0 means backups are off; 1132 is the on box, 1130 the count edit, 1131 its spin,
        // 1089 the folder edit and 1085 the browse button.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("enabled");

        // Opened off, the count edit offers 1 copy, so turning backups on starts at one.
        QTest::newRow("off: one copy offered") << 0 << "off" << "1" << false;
        QTest::newRow("on") << 7 << "on" << "7" << true;
    }

    void backupsPageOpensOnItsCount()
    {
        QFETCH(int, count);
        QFETCH(bool, enabled);
        RecordingOptionsHost host;
        COptionsBackups page(host);
        page.count = count;
        page.folder = "/srv/backups";
        page.openPage();
        QTEST(boxState(button(page, 1132)), "box");
        QTEST(edit(page, 1130)->text(), "shown");
        QCOMPARE(spin(page, 1131)->value(), edit(page, 1130)->text().toInt());
        QCOMPARE(edit(page, 1089)->text(), QStringLiteral("/srv/backups"));
        // All four controls are enabled exactly when backups are on; the object name labels any
        // control that fails.
        for (QWidget* control : std::initializer_list<QWidget*>{edit(page, 1130), spin(page, 1131), edit(page, 1089),
                                                                 button(page, 1085)})
            QVERIFY2(control->isEnabled() == enabled, qPrintable(control->objectName()));
    }

    void backupsPageBoxClicks()
    {
        RecordingOptionsHost host;
        COptionsBackups page(host);
        page.count = 0;
        page.openPage();
        edit(page, 1089)->setText(QStringLiteral("/media/usb/copies"));
        // Turning the box on sets backupOn and takes count and folder from the edits right away,
        // e.g. the count of 1 shown when opened off.
        button(page, 1132)->click();
        // Turned on: count and folder come from the edits.
        QVERIFY(page.backupOn);
        QCOMPARE(page.count, 1);
        QCOMPARE(page.folder, std::string("/media/usb/copies"));
        QVERIFY(edit(page, 1130)->isEnabled());
        QVERIFY(button(page, 1085)->isEnabled());

        spin(page, 1131)->upArrow()->click();
        QCOMPARE(edit(page, 1130)->text(), QStringLiteral("2"));

        // Turning the box off clears backupOn and disables every backup control again.
        button(page, 1132)->click();
        QVERIFY(!page.backupOn);
        QVERIFY(!button(page, 1132)->isChecked());
        QVERIFY(!edit(page, 1130)->isEnabled());
        QVERIFY(!spin(page, 1131)->isEnabled());
        QVERIFY(!edit(page, 1089)->isEnabled());
        QVERIFY(!button(page, 1085)->isEnabled());
    }

    // readBack caps the typed count at 99 and stores 0 when the box is unchecked; the folder is
    // read from its edit either way, so every row expects the new folder.
    void backupsPageReadsTheCountCapped_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");

        QTest::newRow("typed count") << 5 << false << "12" << 12;
        QTest::newRow("99 stays") << 5 << false << "99" << 99;
        QTest::newRow("100 is capped") << 5 << false << "100" << 99;
        QTest::newRow("150 is capped") << 5 << false << "150" << 99;
        QTest::newRow("box unchecked: none") << 5 << true << "12" << 0;
        QTest::newRow("opened off and left off") << 0 << false << "12" << 0;
        // Opened off, the box click turns backups on, so the typed 3 is stored.
        QTest::newRow("opened off and turned on") << 0 << true << "3" << 3;
    }

    void backupsPageReadsTheCountCapped()
    {
        QFETCH(int, count);
        QFETCH(bool, toggle);
        QFETCH(QString, typed);
        RecordingOptionsHost host;
        COptionsBackups page(host);
        page.count = count;
        page.folder = "/old";
        page.openPage();
        if (toggle)
            button(page, 1132)->click();
        edit(page, 1130)->setText(typed);
        edit(page, 1089)->setText(QStringLiteral("/new/folder"));
        page.readBack();
        QTEST(int(page.count), "stored");
        QCOMPARE(page.folder, std::string("/new/folder"));
    }

    void backupsPageBrowseReplacesTheFolderAndACancelKeepsIt()
    {
        RecordingOptionsHost host;
        COptionsBackups page(host);
        page.count = 5;
        page.folder = "/srv/backups";
        page.openPage();

        // With no chosen folder the host acts as if the dialog were cancelled: it records the
        // title and the start folder, which is the folder edit's text, and the edit keeps its
        // text.
        host.chosenFolder.reset();
        button(page, 1085)->click();
        QCOMPARE(host.folderTitles, QStringList{"Please choose a folder."});
        QCOMPARE(host.folderStarts, std::vector<std::string>{"/srv/backups"});
        QCOMPARE(edit(page, 1089)->text(), QStringLiteral("/srv/backups"));

        // Once the host returns a folder, it replaces the edit text, spaces included.
        host.chosenFolder = "/media/usb/Kestrova copies";
        button(page, 1085)->click();
        QCOMPARE(edit(page, 1089)->text(), QStringLiteral("/media/usb/Kestrova copies"));
    }

    // --- Preferences -------------------------------------------------------------------------

    void preferencesPageShowsAndReadsItsValues()
    {
        // Boxes 1125, 1126 and 1127 hold LoadOnStartup, keepOnTop and ForceExplorer, and edit 1084
        // the file path; the path's non-ASCII letters must pass between UTF-8 std::string and
        // QString both ways.
        RecordingOptionsHost host;
        CollectingReporter reporter;
        COptionsPreferences page(host, reporter);
        page.LoadOnStartup = true;
        page.keepOnTop = false;
        page.ForceExplorer = true;
        page.FilePath = "/home/u/Caf\xC3\xA9/main.kvf";
        page.openPage();
        QCOMPARE(boxState(button(page, 1125)), QStringLiteral("on"));
        QCOMPARE(boxState(button(page, 1126)), QStringLiteral("off"));
        QCOMPARE(boxState(button(page, 1127)), QStringLiteral("on"));
        QCOMPARE(edit(page, 1084)->text(), QString::fromUtf8("/home/u/Caf\xC3\xA9/main.kvf"));

        button(page, 1125)->click();
        button(page, 1126)->click();
        button(page, 1127)->click();
        edit(page, 1084)->setText(QString::fromUtf8("/data/\xC3\xA9t\xC3\xA9.kvf"));
        page.readBack();
        QVERIFY(!page.LoadOnStartup);
        QVERIFY(page.keepOnTop);
        QVERIFY(!page.ForceExplorer);
        QCOMPARE(page.FilePath, std::string("/data/\xC3\xA9t\xC3\xA9.kvf"));
    }

    // Browsing starts in the path's text up to and including its last slash, e.g.
    // "/home/u/Vault/main.kvf" gives "/home/u/Vault/"; with no slash it starts in an empty folder.
    void preferencesBrowseStartsInTheFolderOfTheEdit_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("startFolder");

        QTest::newRow("a file") << "/home/u/Vault/main.kvf" << "/home/u/Vault/";
        QTest::newRow("a folder") << "/home/u/Vault/" << "/home/u/Vault/";
        QTest::newRow("no folder") << "main.kvf" << "";
        QTest::newRow("empty") << "" << "";
    }

    void preferencesBrowseStartsInTheFolderOfTheEdit()
    {
        QFETCH(QString, path);
        QFETCH(QString, startFolder);
        RecordingOptionsHost host;
        CollectingReporter reporter;
        COptionsPreferences page(host, reporter);
        page.openPage();
        edit(page, 1084)->setText(path);
        button(page, 1085)->click();
        // The host records exactly one file request, with the kvf filter in pipe-separated form;
        // no file is chosen by default.
        QCOMPARE(host.fileRequests.size(), std::size_t(1));
        QCOMPARE(host.fileRequests[0].startFolder, startFolder.toStdString());
        QCOMPARE(host.fileRequests[0].filter, QStringLiteral("Kestrova Files (*.kvf)|*.kvf|All Files (*.*)|*.*||"));
        // Cancelled: the edit keeps its text.
        QCOMPARE(edit(page, 1084)->text(), path);
    }

    void preferencesBrowseAndAssociate()
    {
        RecordingOptionsHost host;
        CollectingReporter reporter;
        COptionsPreferences page(host, reporter);
        page.FilePath = "/home/u/old.kvf";
        page.openPage();
        host.chosenFile = "/home/u/Vault/new.kvf";
        // The chosen file replaces the edit text.
        button(page, 1085)->click();
        QCOMPARE(edit(page, 1084)->text(), QStringLiteral("/home/u/Vault/new.kvf"));

        QVERIFY(button(page, 1149)->isEnabled());
        // A successful associate disables its button and reports nothing.
        button(page, 1149)->click();
        QCOMPARE(host.calls, std::vector<std::string>{"associate"});
        QVERIFY(!button(page, 1149)->isEnabled());
        QVERIFY(reporter.reports.empty());
    }

    // Without xdg-utils the desktop cannot be told: the page says so and the button stays.
    void preferencesAssociateFailureIsReported()
    {
        RecordingOptionsHost host;
        // The host reports failure; the page then leaves the button enabled and gives one Error
        // report.
        host.associates = false;
        CollectingReporter reporter;
        COptionsPreferences page(host, reporter);
        page.openPage();
        button(page, 1149)->click();
        QCOMPARE(host.calls, std::vector<std::string>{"associate"});
        QVERIFY(button(page, 1149)->isEnabled());
        QCOMPARE(reporter.reports.size(), std::size_t(1));
        QCOMPARE(reporter.reports[0].text,
                 std::string("Cannot associate kvf files to Kestrova. Check that xdg-utils is installed."));
        QCOMPARE(reporter.reports[0].caption, std::string("Kestrova"));
        QCOMPARE(reporter.reports[0].icon, MessageIcon::Error);
    }

    // --- Web AutoFiller ----------------------------------------------------------------------

    void webPageOpensOnTheActivation_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("active") << true;
        QTest::newRow("inactive") << false;
    }

    void webPageOpensOnTheActivation()
    {
        QFETCH(bool, active);
        RecordingOptionsHost host;
        CollectingReporter reporter;
        COptionsWebAutoFiller page(host, reporter);
        page.ActivateIEFiller = active;
        page.openPage();
        QCOMPARE(button(page, 1061)->isChecked(), active);
        QCOMPARE(button(page, 1024)->isEnabled(), active);
        QVERIFY(!button(page, 1023)->isEnabled());
        QVERIFY(button(page, 1022)->isEnabled());

        // Changing the box enables apply, and readBack stores the box's new state.
        button(page, 1061)->click();
        QVERIFY(button(page, 1023)->isEnabled());
        page.readBack();
        QCOMPARE(page.ActivateIEFiller, !active);
    }

    // Clicking the box and then apply calls register or unregister to match the new state; the
    // message depends on whether the form filler's host program is found, with the caption
    // "Kestrova Dozi" either way.
    void webPageApplyRegistersAsTheBoxSays_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<std::string>("call");
        QTest::addColumn<bool>("hostFound");
        QTest::addColumn<std::string>("message");
        QTest::addColumn<MessageIcon>("icon");
        const std::string restart = "You must restart Internet Explorer before the new setting will take effect.";
        const std::string hostMissing =
            "Cannot find kestrova-dozi, the form filler's host program: the setting cannot take effect.";
        QTest::newRow("turned on") << false << std::string("register") << true << restart << MessageIcon::Information;
        QTest::newRow("turned off") << true << std::string("unregister") << true << restart
                                    << MessageIcon::Information;
        QTest::newRow("turned on, no host") << false << std::string("register") << false << hostMissing
                                            << MessageIcon::Error;
        QTest::newRow("turned off, no host") << true << std::string("unregister") << false << hostMissing
                                             << MessageIcon::Error;
    }

    void webPageApplyRegistersAsTheBoxSays()
    {
        QFETCH(bool, active);
        QFETCH(std::string, call);
        QFETCH(bool, hostFound);
        RecordingOptionsHost host;
        host.formFillerHostFound = hostFound;
        CollectingReporter reporter;
        COptionsWebAutoFiller page(host, reporter);
        page.ActivateIEFiller = active;
        page.openPage();
        button(page, 1061)->click();
        button(page, 1023)->click();

        QCOMPARE(host.calls, std::vector<std::string>{call});
        // After apply, reconnect follows the new state and apply is disabled again, even when the
        // host program is missing.
        QCOMPARE(button(page, 1024)->isEnabled(), !active);
        QVERIFY(!button(page, 1023)->isEnabled());
        QCOMPARE(reporter.reports.size(), std::size_t(1));
        QTEST(reporter.reports[0].text, "message");
        QCOMPARE(reporter.reports[0].caption, std::string("Kestrova Dozi"));
        QTEST(reporter.reports[0].icon, "icon");
    }

    // Test asks the host to open the test page with the browser folder, then to minimise the
    // window.
    void webPageTestOpensTheTestPageAndMinimisesTheWindow()
    {
        RecordingOptionsHost host;
        CollectingReporter reporter;
        COptionsWebAutoFiller page(host, reporter);
        page.ieFolder = "/usr/lib/chromium";
        page.openPage();
        button(page, 1022)->click();
        QCOMPARE(host.calls, (std::vector<std::string>{
                                 std::string("test /usr/lib/chromium ") + COptionsWebAutoFiller::TestPageAddress,
                                 "minimise"}));
        QVERIFY(reporter.reports.empty());

        host.calls.clear();
        // When the test page fails to start, the window is still minimised, and an Error report
        // follows.
        host.testPageStarts = false;
        button(page, 1022)->click();
        QCOMPARE(host.calls.back(), std::string("minimise"));
        QCOMPARE(reporter.reports.size(), std::size_t(1));
        QCOMPARE(reporter.reports[0].text, std::string("Error opening iexplore.exe"));
        QCOMPARE(reporter.reports[0].caption, std::string("Kestrova Dozi"));
        QCOMPARE(reporter.reports[0].icon, MessageIcon::Error);
    }

    // With no browser folder set, Test makes no host call at all, not even minimise, and only
    // reports.
    void webPageTestWithoutABrowserOnlySaysSo()
    {
        RecordingOptionsHost host;
        CollectingReporter reporter;
        COptionsWebAutoFiller page(host, reporter);
        page.openPage();
        button(page, 1022)->click();
        QVERIFY(host.calls.empty());
        QCOMPARE(reporter.reports.size(), std::size_t(1));
        QCOMPARE(reporter.reports[0].text, std::string("Cannot find iexplore.exe"));
        QCOMPARE(reporter.reports[0].icon, MessageIcon::Error);
    }

    void webPageReconnectRestartsTheServerAndSaysSoAfterAMoment()
    {
        RecordingOptionsHost host;
        CollectingReporter reporter;
        COptionsWebAutoFiller page(host, reporter);
        page.ActivateIEFiller = true;
        page.openPage();
        // Reconnect asks the host to restart once and disables its button; no report appears
        // during the click itself.
        button(page, 1024)->click();
        QCOMPARE(host.calls, std::vector<std::string>{"restart"});
        QVERIFY(!button(page, 1024)->isEnabled());
        QVERIFY(reporter.reports.empty());
        // QTRY_COMPARE keeps processing events until the report arrives or its timeout runs out,
        // so the message comes from a later step.
        QTRY_COMPARE(reporter.reports.size(), std::size_t(1));
        QCOMPARE(reporter.reports[0].text, std::string("Connection has been restarted."));
        QCOMPARE(reporter.reports[0].caption, std::string("Kestrova Dozi"));
        QCOMPARE(reporter.reports[0].icon, MessageIcon::Information);
    }

    // --- Encryption --------------------------------------------------------------------------

    void encryptionPageShowsAndReadsTheCipher_data()
    {
        // Radio 1017 is TripleDES (type 0), 1018 AES (1) and 1019 XChaCha (2); a clicked value of
        // 0 means no click.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("stored");

        QTest::newRow("TripleDES kept") << 0 << 1017 << 0 << 0;
        QTest::newRow("AES kept") << 1 << 1018 << 0 << 1;
        // Type 7 selects AES and, with no click, readBack stores 1, so an unknown type is replaced
        // by AES.
        QTest::newRow("an unknown type shows as AES") << 7 << 1018 << 0 << 1;
        QTest::newRow("to AES") << 0 << 1017 << 1018 << 1;
        QTest::newRow("to TripleDES") << 1 << 1018 << 1017 << 0;
        QTest::newRow("XChaCha kept") << 2 << 1019 << 0 << 2;
        QTest::newRow("TripleDES to XChaCha") << 0 << 1017 << 1019 << 2;
        QTest::newRow("AES to XChaCha") << 1 << 1018 << 1019 << 2;
        QTest::newRow("XChaCha to AES") << 2 << 1019 << 1018 << 1;
        QTest::newRow("XChaCha to TripleDES") << 2 << 1019 << 1017 << 0;
    }

    void encryptionPageShowsAndReadsTheCipher()
    {
        QFETCH(int, type);
        QFETCH(int, selected);
        QFETCH(int, clicked);
        COptionsEncryption page;
        page.type = type;
        page.openPage();
        QCOMPARE(findControl<QRadioButton>(&page, 1019)->text(),
                 QStringLiteral("XChaCha20-Poly1305 with Argon2id (recommended)"));
        for (int id : {1017, 1018, 1019})
            QCOMPARE(findControl<QRadioButton>(&page, id)->isChecked(), id == selected);
        if (clicked)
            button(page, clicked)->click();
        page.readBack();
        QTEST(int(page.type), "stored");
    }
};

// QTEST_MAIN creates the application and runs every test slot; the moc include is needed because
// the Q_OBJECT class is declared in this source.
QTEST_MAIN(OptionsPagesTest)
#include "OptionsPagesTest.moc"
