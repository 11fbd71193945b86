// The assembled options sheet: its tree of seven pages with their captions, icons and numbers, the
// page it opens on, OK and Cancel alone at the bottom right, and every page opening on the values
// of the settings record and the open repository, each control under its number.
#include "TemporarySettings.h"

#include "controls/ControlId.h"
#include "controls/Resources.h"
#include "controls/SpinArrows.h"
#include "repository/PasswordMap.h"
#include "settings/gui/COptionsPreferences.h"
#include "settings/gui/COptionsPropSheet.h"
#include "settings/gui/COptionsWebAutoFiller.h"
#include "support/qt/RecordingOptionsHost.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using kestrova::Cipher;
using kestrova::PasswordMap;
using kestrova::gui::COptionsPropSheet;
using kestrova::gui::CTreePropSheet;
using kestrova::gui::SpinArrows;

namespace {

// A control's state as one text: check boxes and radios "on"/"off", push buttons "button", edits
// their text in quotes, spin controls "spin" and their position; "/disabled" when disabled.
QString controlState(const QObject* control)
{
    // The checks run in order: line edits first, then spin controls, then any other button. A spin
    // control is therefore reported as a spin, whatever other type it also has. Anything else
    // yields "?" with no disabled suffix.
    QString state;
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        state = "'" + edit->text() + "'";
    else if (auto* spin = qobject_cast<const SpinArrows*>(control))
        state = "spin " + QString::number(spin->value());
    else if (auto* button = qobject_cast<const QAbstractButton*>(control))
        state = !button->isCheckable() ? "button" : button->isChecked() ? "on" : "off";
    else
        return QStringLiteral("?");
    // Only the three widget kinds above reach this cast. A disabled push button therefore reads
    // "button/disabled", as the table expects for control 1023 on page 5.
    return state + (qobject_cast<const QWidget*>(control)->isEnabled() ? "" : "/disabled");
}

// Gives the stored settings distinct values before the sheet exists, so a table row can tell a
// copied value from a default. The sheet is built last, from the finished record. Being declared
// last, it is also destroyed first, before the repository, host and reporter it was handed.
struct SheetFixture {
    SheetFixture()
    {
        kestrova::RegistryInit& s = *temp.settings;
        s.LoadOnStartup = true;
        s.TopMostWindow = true;
        s.ForceExplorer = 0;
        s.setFilePath("/home/u/vault.kvf");
        s.AskPassphraseTime = 30;
        s.EmptyClipboard = 0;
        s.AntiClipMethod = true;
        s.HideUsernames = true;
        s.HideOnEditMode = false;
        s.InactivityTimer = 600;
        s.LockOnDesktopLock = false;
        s.setBackupPath("/srv/b");
        s.NumBackups = 12;
        s.ActivateIEFiller = true;
        s.EncryptionType = 1;
        // With the PassKey binding on, the PassKeys page offers Remove enabled, which is control
        // 1148 on page 4 in the table.
        repository.setLockFlag(true);
        sheet = std::make_unique<COptionsPropSheet>(s, &repository, host, reporter);
    }

    TemporarySettings temp;
    // Uses the same path as the record's file path, which page 0 shows in edit 1084.
    PasswordMap repository{"/home/u/vault.kvf", Cipher::Aes};
    RecordingOptionsHost host;
    kestrova::CollectingReporter reporter;
    std::unique_ptr<COptionsPropSheet> sheet;
};

}  // namespace

class OptionsSheetTest : public QObject {
    Q_OBJECT

private slots:
    void theTreeListsTheSevenPagesWithTheirCaptionsIconsAndNumbers()
    {
        SheetFixture f;
        QCOMPARE(f.sheet->windowTitle(), QStringLiteral("Options"));
        struct Expected {
            const char* caption;
            int icon;
            int templateId;
        };
        // One entry per page, in tree order: its caption, its icon index in the icon strip, and
        // the number the page itself answers to through controlId.
        const Expected expected[] = {{"Preferences", 18, 191},   {"Tray Icon", 57, 196}, {"Security", 20, 198},
                                     {"Auto Backup", 26, 190},   {"PassKeys", 25, 192},  {"Web AutoFiller", 32, 218},
                                     {"Encryption", 10, 219}};
        QTreeWidget* tree = f.sheet->tree();
        QCOMPARE(tree->topLevelItemCount(), 7);
        QCOMPARE(f.sheet->pageCount(), 7);
        const QSize iconSize = kestrova::gui::iconStripIconSize();
        for (int i = 0; i < 7; ++i) {
            const QTreeWidgetItem* node = tree->topLevelItem(i);
            QCOMPARE(node->text(0), QString::fromLatin1(expected[i].caption));
            // No caption here is a caption path, so every node is a leaf.
            QCOMPARE(node->childCount(), 0);
            QCOMPARE(node->data(0, CTreePropSheet::IconRole).toInt(), expected[i].icon);
            // The node's picture must match the strip image scaled to the strip's icon size pixel
            // for pixel. A wrong index fails this, and so does a wrong scale.
            QCOMPARE(node->icon(0).pixmap(iconSize).toImage(),
                     kestrova::gui::iconStripImage(expected[i].icon).scaled(iconSize).toImage());
            QCOMPARE(kestrova::gui::controlId(f.sheet->page(i)), expected[i].templateId);
        }
    }

    void theSheetOpensOnPreferencesWithOkAndCancelAloneAtTheRight()
    {
        SheetFixture f;
        f.sheet->show();
        QCOMPARE(f.sheet->activePage(), &f.sheet->preferences());
        QCOMPARE(f.sheet->tree()->currentItem(), f.sheet->tree()->topLevelItem(0));
        // Pages fill lazily, so showing the sheet opens Preferences alone; the other six stay
        // unopened until selected.
        for (int i = 1; i < 7; ++i)
            QVERIFY(!f.sheet->page(i)->isOpened());

        // Apply and Help exist but are hidden, leaving OK and Cancel as the visible buttons.
        QVERIFY(f.sheet->button(CTreePropSheet::ApplyButton)->isHidden());
        QVERIFY(f.sheet->button(CTreePropSheet::HelpButton)->isHidden());
        const QSize size = f.sheet->size();
        const QRect ok = f.sheet->button(CTreePropSheet::OkButton)->geometry();
        const QRect cancel = f.sheet->button(CTreePropSheet::CancelButton)->geometry();
        // Where Apply and Help would stand: the last two places of the row.
        QCOMPARE(cancel.topLeft(), QPoint(size.width() - 8 - 75, size.height() - 9 - 23));
        // OK stands one more step of 8 plus 75 to the left of Cancel, on the same row. The tree
        // sheet's own test shows this step as 407 − 324 = 83.
        QCOMPARE(ok.topLeft(), QPoint(cancel.x() - 8 - 75, cancel.y()));
    }

    void everyPageOpensOnTheSettingsUnderItsControlNumbers_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("state");

        // Each row holds a page index, a control number and the controlState text expected. The
        // row title repeats page and control so that a failure points at one control.
        const auto row = [](int page, int id, const char* state) {
            QTest::addRow("page %d control %d", page, id) << page << id << QString::fromLatin1(state);
        };
        row(0, 1125, "on");
        row(0, 1126, "on");
        row(0, 1127, "off");
        row(0, 1084, "'/home/u/vault.kvf'");
        row(0, 1085, "button");
        row(0, 1149, "button");
        row(1, 1123, "off");
        row(1, 1124, "off");
        // The fixture's 30 shows twice on page 1: as the edit's text and as the paired spin's
        // position. Likewise 600 shows on page 2 and 12 on page 3.
        row(1, 1066, "'30'");
        row(1, 1067, "spin 30");
        row(2, 1069, "off");
        row(2, 1070, "on");
        row(2, 1071, "on");
        row(2, 1072, "off");
        row(2, 1073, "on");
        row(2, 1089, "'600'");
        row(2, 1167, "spin 600");
        row(2, 1074, "off");
        row(3, 1132, "on");
        row(3, 1130, "'12'");
        row(3, 1131, "spin 12");
        row(3, 1089, "'/srv/b'");
        row(3, 1085, "button");
        row(4, 1147, "button");
        row(4, 1148, "button");
        row(5, 1061, "on");
        row(5, 1023, "button/disabled");
        row(5, 1022, "button");
        row(5, 1024, "button");
        row(6, 1017, "off");
        row(6, 1018, "on");
    }

    void everyPageOpensOnTheSettingsUnderItsControlNumbers()
    {
        QFETCH(int, page);
        QFETCH(int, id);
        SheetFixture f;
        f.sheet->show();
        // Activating the page opens it, so its controls are filled from the record before they are
        // looked up.
        f.sheet->setActivePage(page);
        QCOMPARE(f.sheet->activePage(), f.sheet->page(page));
        // findControl looks for the number inside this page only. The QVERIFY ends the row if the
        // control is absent, before controlState would get a null pointer.
        const QObject* control = kestrova::gui::findControl(f.sheet->page(page), id);
        QVERIFY(control);
        QTEST(controlState(control), "state");
    }

    void theWebPageKnowsTheBrowserFolderOfTheSettings()
    {
        SheetFixture f;
        // ieFolder comes from the record's locations, which TemporarySettings builds with its
        // browser folder.
        QCOMPARE(f.sheet->webAutoFiller().ieFolder, f.temp.browserFolder());
    }

    void cancelLeavesThePagesValuesAsGiven()
    {
        SheetFixture f;
        f.sheet->show();
        // The click changes only the control. Cancel reads no page back, so the page's
        // LoadOnStartup member keeps the true the fixture gave it.
        kestrova::gui::findControl<QAbstractButton>(&f.sheet->preferences(), 1125)->click();
        f.sheet->button(CTreePropSheet::CancelButton)->click();
        QCOMPARE(f.sheet->result(), int(QDialog::Rejected));
        QVERIFY(f.sheet->preferences().LoadOnStartup);
    }
};

QTEST_MAIN(OptionsSheetTest)
#include "OptionsSheetTest.moc"
