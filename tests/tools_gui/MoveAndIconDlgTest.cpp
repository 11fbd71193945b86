// The two small dialogs of the repository editor on their own: "Move To Group" (its caption, the
// root option and the target it gives) and "Choose an icon" (its sixty numbered icons and OK only
// with a choice).
#include "controls/ControlId.h"
#include "controls/Resources.h"
#include "repository/GroupTree.h"
#include "tools/gui/CIconChooserDlg.h"
#include "tools/gui/CMoveToGroupDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using kestrova::gui::CIconChooserDlg;
using kestrova::gui::CMoveToGroupDlg;
using kestrova::gui::findControl;

// Each slot builds its own dialog on the stack, so no state passes from one slot to the next.
// Controls are found by their numeric ids through findControl rather than by object name.
class MoveAndIconDlgTest : public QObject {
    Q_OBJECT

private slots:
    void moveDialogGivesTheTypedGroupOrTheRoot_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("toRoot");
        QTest::addColumn<QString>("target");
        QTest::newRow("a group") << "Email" << false << "Email";
        // With the box ticked, the target is the root marker even though "Email" was typed,
        // because ticking the box overrides the typed name.
        QTest::newRow("the root wins over a typed name") << "Email" << true << QString::fromLatin1(kestrova::GroupTree::RootMarker);
    }

    void moveDialogGivesTheTypedGroupOrTheRoot()
    {
        QFETCH(QString, typed);
        QFETCH(bool, toRoot);
        QFETCH(QString, target);

        // The name is passed as raw bytes. The title check below expects the byte \xe9 to come out
        // as é, so the dialog decodes the name as Windows-1252 and not as UTF-8.
        CMoveToGroupDlg dialog("Caf\xe9 Bar");  // a name stored in Windows-1252
        dialog.show();
        QCOMPARE(kestrova::gui::controlId(&dialog), CMoveToGroupDlg::DialogId);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Move 'Caf\u00e9 Bar' To Group"));
        auto* name = findControl<QLineEdit>(&dialog, 1112);
        auto* root = findControl<QCheckBox>(&dialog, 1061);
        QCOMPARE(root->text(), QStringLiteral("Move To Root"));
        QVERIFY(!root->isChecked());
        QVERIFY(name->isEnabled());

        QTest::keyClicks(name, typed);
        if (toRoot)
            QTest::mouseClick(root, Qt::LeftButton, {}, QPoint(8, root->height() / 2));  // on the box
        // Ticking the root box disables the name edit, and leaving it unticked keeps the edit
        // usable.
        QCOMPARE(name->isEnabled(), !toRoot);
        // Id 1 is the OK button. It accepts in both rows, so a root move needs no typed name.
        QTest::mouseClick(findControl<QPushButton>(&dialog, 1), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.targetGroup(), target);
    }

    // The box is toggled with setChecked instead of a click, so the edit is re-enabled by the
    // toggle itself, whatever input caused it.
    void untickingTheRootOptionGivesTheNameBack()
    {
        CMoveToGroupDlg dialog("Bank");
        auto* root = findControl<QCheckBox>(&dialog, 1061);
        root->setChecked(true);
        root->setChecked(false);
        QVERIFY(findControl<QLineEdit>(&dialog, 1112)->isEnabled());

        // Id 2 is Cancel. A rejected dialog gives an empty target, which callers can read as "no
        // move".
        QTest::mouseClick(findControl<QPushButton>(&dialog, 2), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.targetGroup().isEmpty());
    }

    void iconChooserListsTheSixtyStripIcons()
    {
        CIconChooserDlg dialog;
        QCOMPARE(kestrova::gui::controlId(&dialog), CIconChooserDlg::DialogId);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Choose an icon"));
        auto* icons = findControl<QListWidget>(&dialog, 1110);
        // There is one list row per strip icon. Row r has the text r+1 and shows strip icon r, so
        // the icon at index 0 is labelled "1".
        QCOMPARE(icons->count(), 60);
        // The checked numbers are the first, second, a middle and the last icon, which covers both
        // ends of the off-by-one mapping.
        for (const int number : {1, 2, 32, 60}) {
            QListWidgetItem* item = icons->item(number - 1);
            QCOMPARE(item->text(), QString::number(number));
            // Icons are compared as 16-pixel images, because QIcon objects built separately do not
            // compare equal themselves.
            QCOMPARE(item->icon().pixmap(16).toImage(),
                     kestrova::gui::iconStripIcon(number - 1).pixmap(16).toImage());
        }
    }

    void iconChooserClosesOnlyWithAChoice()
    {
        CIconChooserDlg dialog;
        dialog.show();
        QPushButton* ok = findControl<QPushButton>(&dialog, 1);
        // With no row selected, OK leaves the dialog open and chosenIcon stays 0, which stands for
        // "nothing chosen".
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.chosenIcon(), 0);

        // Row 31 is the 32nd icon, and chosenIcon reports the one-based number shown in the list,
        // not the row.
        findControl<QListWidget>(&dialog, 1110)->setCurrentRow(31);
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosenIcon(), 32);
    }
};

QTEST_MAIN(MoveAndIconDlgTest)
#include "MoveAndIconDlgTest.moc"
