// The tree property sheet: a page fills its controls the first time it shows and reads them back
// only when the sheet is accepted or applied, and only once opened; nodes named by a caption path
// have no page and ask for a child; the button row and where hiding buttons leaves the others.
#include "controls/CTreePropSheet.h"
#include "controls/ControlId.h"
#include "controls/Resources.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using kestrova::gui::CTreePropPage;
using kestrova::gui::CTreePropSheet;

namespace {

// A page with one edit for one text member; counts how often it is filled and read.
class ProbePage : public CTreePropPage {
public:
    // Passes 500 to the base as the page's number. An icon of -1 gives the node no picture.
    ProbePage(const QString& caption, const QString& text, int icon = -1)
        : CTreePropPage(500, caption, icon), value(text), edit(new QLineEdit(this))
    {
    }

    // The page's member. It starts as the lowercase caption, so "Third" starts as "third".
    QString value;
    QLineEdit* edit;
    // The counters show when the sheet fills and reads the page.
    int fills = 0;
    int reads = 0;

protected:
    void fillControls() override
    {
        ++fills;
        // Filling copies the member into the edit; reading copies the edit back into the member.
        edit->setText(value);
    }
    void readControls() override
    {
        ++reads;
        value = edit->text();
    }
};

struct SheetFixture {
    // Pages are added in list order, which is also their index order for setActivePage and page().
    SheetFixture(std::initializer_list<std::pair<const char*, int>> captions)
    {
        for (const auto& [caption, icon] : captions) {
            auto* page = new ProbePage(QString::fromLatin1(caption), QString::fromLatin1(caption).toLower(), icon);
            pages.push_back(page);
            // pages keeps plain pointers so tests can still reach each page after addPage.
            sheet.addPage(page);
        }
    }

    QTreeWidgetItem* node(const QString& text) const
    {
        // MatchRecursive also finds child nodes. The first match is returned, or nullptr if
        // nothing matches.
        const auto found = sheet.tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Both labels are found by object name.
    QString caption() const { return sheet.findChild<QLabel*>(QStringLiteral("pageCaption"))->text(); }
    QString emptyText() const { return sheet.findChild<QLabel*>(QStringLiteral("emptyPageText"))->text(); }

    CTreePropSheet sheet;
    std::vector<ProbePage*> pages;
};

}  // namespace

class TreePropSheetTest : public QObject {
    Q_OBJECT

private slots:
    void aPageIsFilledTheFirstTimeItShowsFromItsMembersAsTheyAreThen()
    {
        SheetFixture f{{"First", -1}, {"Second", -1}, {"Third", -1}};
        QCOMPARE(f.pages[0]->fills, 0);
        // A value set after addPage still reaches the edit, which shows that filling waits for the
        // first show.
        f.pages[0]->value = QStringLiteral("set after construction");
        f.sheet.show();
        QCOMPARE(f.sheet.activePage(), f.pages[0]);
        QCOMPARE(f.pages[0]->edit->text(), QStringLiteral("set after construction"));

        // Selecting a tree node switches the active page and the caption label.
        f.sheet.tree()->setCurrentItem(f.node(QStringLiteral("Second")));
        QCOMPARE(f.sheet.activePage(), f.pages[1]);
        QCOMPARE(f.caption(), QStringLiteral("Second"));
        f.pages[0]->edit->setText(QStringLiteral("typed"));
        // Going back by index leaves page 0 filled only once.
        f.sheet.setActivePage(0);
        // Coming back does not fill again: what the user typed stays.
        QCOMPARE(f.pages[0]->fills, 1);
        QCOMPARE(f.pages[0]->edit->text(), QStringLiteral("typed"));
        QCOMPARE(f.sheet.tree()->currentItem(), f.node(QStringLiteral("First")));
        QVERIFY(!f.pages[2]->isOpened());
    }

    void okReadsTheOpenedPagesBackAndLeavesTheOthersAlone()
    {
        SheetFixture f{{"First", -1}, {"Second", -1}, {"Third", -1}};
        f.sheet.show();
        f.sheet.setActivePage(1);
        f.pages[0]->edit->setText(QStringLiteral("one"));
        f.pages[1]->edit->setText(QStringLiteral("two"));
        f.sheet.button(CTreePropSheet::OkButton)->click();

        QCOMPARE(f.sheet.result(), int(QDialog::Accepted));
        QCOMPARE(f.pages[0]->value, QStringLiteral("one"));
        QCOMPARE(f.pages[1]->value, QStringLiteral("two"));
        // The third page was never opened, so it is not read and keeps "third".
        QCOMPARE(f.pages[2]->reads, 0);
        QCOMPARE(f.pages[2]->value, QStringLiteral("third"));
    }

    void cancelReadsNothingAndApplyReadsWithoutClosing()
    {
        SheetFixture cancelled{{"First", -1}};
        cancelled.sheet.show();
        cancelled.pages[0]->edit->setText(QStringLiteral("typed"));
        cancelled.sheet.button(CTreePropSheet::CancelButton)->click();
        QCOMPARE(cancelled.sheet.result(), int(QDialog::Rejected));
        // Cancel reads nothing, so the page keeps its starting value, not the typed text.
        QCOMPARE(cancelled.pages[0]->reads, 0);
        QCOMPARE(cancelled.pages[0]->value, QStringLiteral("first"));

        SheetFixture applied{{"First", -1}};
        QSignalSpy appliedSpy(&applied.sheet, &CTreePropSheet::applied);
        applied.sheet.show();
        applied.pages[0]->edit->setText(QStringLiteral("typed"));
        // Apply reads the page like OK does, emits applied once and leaves the sheet open.
        applied.sheet.button(CTreePropSheet::ApplyButton)->click();
        QCOMPARE(appliedSpy.count(), 1);
        QCOMPARE(applied.pages[0]->value, QStringLiteral("typed"));
        QVERIFY(applied.sheet.isVisible());
    }

    void aCaptionPathMakesAGroupNodeThatAsksForAChild()
    {
        // "::" splits a caption into a group node and a child. Both "Group::" pages share one
        // group node, which leaves two top-level nodes, Group and Alone.
        SheetFixture f{{"Group::Inside", 3}, {"Group::Also", -1}, {"Alone", -1}};
        // The %s in the text is replaced by the selected group's caption.
        f.sheet.setEmptyPageText(QStringLiteral("Pick one of '%s'."));
        QCOMPARE(f.sheet.tree()->topLevelItemCount(), 2);
        QTreeWidgetItem* group = f.node(QStringLiteral("Group"));
        QVERIFY(group);
        QCOMPARE(group->childCount(), 2);
        QCOMPARE(group->child(0)->text(0), QStringLiteral("Inside"));
        QCOMPARE(group->child(1)->text(0), QStringLiteral("Also"));

        f.sheet.show();
        f.sheet.tree()->setCurrentItem(group);
        // A group node has no page, so no page is active and the child page stays unopened.
        QCOMPARE(f.sheet.activePage(), nullptr);
        QCOMPARE(f.emptyText(), QStringLiteral("Pick one of 'Group'."));
        QCOMPARE(f.caption(), QStringLiteral("Group"));
        QVERIFY(!f.pages[1]->isOpened());

        f.sheet.tree()->setCurrentItem(group->child(1));
        QCOMPARE(f.sheet.activePage(), f.pages[1]);
        // The page's member holds the whole caption path lowercased, not just the node's text.
        QCOMPARE(f.pages[1]->edit->text(), QStringLiteral("group::also"));
    }

    void theSheetOpensOnItsStartPage()
    {
        SheetFixture f{{"First", -1}, {"Second", -1}};
        // The start page is set before show, so page 0 is never opened.
        f.sheet.setStartPage(1);
        f.sheet.show();
        QCOMPARE(f.sheet.activePage(), f.pages[1]);
        QCOMPARE(f.sheet.tree()->currentItem(), f.node(QStringLiteral("Second")));
        QVERIFY(!f.pages[0]->isOpened());
    }

    void nodesShowTheirPagesIconFromTheStrip()
    {
        SheetFixture f{{"Pictured", 18}, {"Plain", -1}};
        QTreeWidgetItem* pictured = f.node(QStringLiteral("Pictured"));
        // The node keeps its icon index under IconRole.
        QCOMPARE(pictured->data(0, CTreePropSheet::IconRole).toInt(), 18);
        const QSize size = kestrova::gui::iconStripIconSize();
        QCOMPARE(pictured->icon(0).pixmap(size).toImage(),
                 kestrova::gui::iconStripImage(18).scaled(size).toImage());
        // An icon of -1 leaves the node's icon null.
        QVERIFY(f.node(QStringLiteral("Plain"))->icon(0).isNull());
    }

    void theButtonsAreNumberedAndHidingTheLastTwoMovesTheOthersIntoTheirPlaces()
    {
        SheetFixture f{{"First", -1}};
        // Each button is found by its number with the expected text; the & in "&Apply" is kept as
        // written.
        const std::pair<int, QString> buttons[] = {
            {1, "OK"}, {2, "Cancel"}, {12321, "&Apply"}, {9, "Help"}};
        for (const auto& [id, text] : buttons) {
            auto* button = kestrova::gui::findControl<QPushButton>(&f.sheet, id);
            QVERIFY2(button, qPrintable(text));
            QCOMPARE(button->text(), text);
        }
        QVERIFY(f.sheet.button(CTreePropSheet::OkButton)->isDefault());

        f.sheet.show();
        // The sheet opens at its template size, with Apply and Help 83 apart on the button row.
        QCOMPARE(f.sheet.size(), CTreePropSheet::TemplateSize);
        QCOMPARE(f.sheet.button(CTreePropSheet::ApplyButton)->pos(), QPoint(324, 273));
        QCOMPARE(f.sheet.button(CTreePropSheet::HelpButton)->pos(), QPoint(407, 273));

        f.sheet.button(CTreePropSheet::ApplyButton)->hide();
        f.sheet.button(CTreePropSheet::HelpButton)->hide();
        // QTRY_COMPARE polls, since the layout may move the buttons only on a later event. OK and
        // Cancel take exactly the places Apply and Help left, and the sheet keeps its size.
        QTRY_COMPARE(f.sheet.button(CTreePropSheet::OkButton)->pos(), QPoint(324, 273));
        QCOMPARE(f.sheet.button(CTreePropSheet::CancelButton)->pos(), QPoint(407, 273));
        QCOMPARE(f.sheet.size(), CTreePropSheet::TemplateSize);
    }

    void helpIsPassedOn()
    {
        SheetFixture f{{"First", -1}};
        QSignalSpy help(&f.sheet, &CTreePropSheet::helpRequested);
        f.sheet.show();
        // Help emits helpRequested once and leaves the sheet open.
        f.sheet.button(CTreePropSheet::HelpButton)->click();
        QCOMPARE(help.count(), 1);
        QVERIFY(f.sheet.isVisible());
    }
};

QTEST_MAIN(TreePropSheetTest)
#include "TreePropSheetTest.moc"
