/*
 * Tests CSerializedTreeCtrl, the tree view that shows a GroupTree and carries the user's commands
 * on it. The commands cover reading and writing the text form, finding and selecting by name,
 * renaming in place within 20 characters, adding, wrapping, deleting, moving, and drops onto
 * groups from the same tree. TestTree owns its GroupTree, hands it to the view with showTree, and
 * takes it back in its destructor; it also opens the drag data and drop handler so tests can drop
 * directly. Helpers write the rows out as lines of text so that whole trees compare in one step.
 * Later tests check that commands keep expansion, selection and scroll position, and that only the
 * user's selection of an application is announced.
 */
#include "controls/CSerializedTreeCtrl.h"
#include "controls/Resources.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using kestrova::CollectingReporter;
using kestrova::GroupTree;
using kestrova::gui::CSerializedTreeCtrl;

namespace {

// A tree view over a group tree of its own. It opens the drag data and the drop handler to the
// test, which drops as the end of a user's drag would. (The application delivers a drop only
// within a real drag.)
class TestTree : public CSerializedTreeCtrl {
public:
    using CSerializedTreeCtrl::dragMimeData;

    TestTree()
    {
        // Drag and drop must be on for dropEvent to act on the drops below.
        setDragAndDropEnabled(true);
        // model_ is already constructed here, because members are built before the constructor
        // body runs.
        showTree(&model_);
    }
    // The view drops its pointer to the tree in the destructor body, before model_ is destroyed.
    ~TestTree() override { showTree(nullptr); }

    // Lets tests change the tree directly, outside the view's commands.
    GroupTree& groupTree() { return model_; }

    // Drops the view's own drag data for the current selection, as a drag started in this tree
    // would.
    void dropSelectedOn(const QModelIndex& target) { drop(target, dragMimeData()); }

    void drop(const QModelIndex& target, QMimeData* dragData)
    {
        // A valid target is hit at its row's centre. An invalid target means a point 2 pixels
        // above the viewport's bottom edge, below the rows, which stands for the empty area.
        const QPoint position = target.isValid() ? visualRect(target).center() : QPoint(5, viewport()->height() - 2);
        // QDropEvent does not take ownership of its data, so the unique_ptr deletes it after the
        // event.
        std::unique_ptr<QMimeData> data(dragData);
        // MoveAction is the only drop action the model supports.
        QDropEvent event(position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        // Called directly, with no drag-enter or drag-move events before it.
        dropEvent(&event);
    }

private:
    GroupTree model_;
};

// A tree of groups and applications, nested three deep, in the text form (lines end with CR LF).
const std::string NestedTree =
    "Internet<_IMAGE/>32<_TREE_TYPE/>1\r\n"
    "\tMail<_IMAGE/>3<_TREE_TYPE/>1\r\n"
    "\t\tWebmail<_IMAGE/>2<_TREE_TYPE/>2\r\n"
    "\tForum<_IMAGE/>2<_TREE_TYPE/>2\r\n"
    "Banking<_IMAGE/>51<_TREE_TYPE/>1\r\n"
    "\tAccounts<_IMAGE/>1<_TREE_TYPE/>1\r\n"
    "\t\tSavings<_IMAGE/>1<_TREE_TYPE/>1\r\n"
    "\t\t\tMy Bank<_IMAGE/>49<_TREE_TYPE/>2\r\n"
    "Top Level App<_IMAGE/>2<_TREE_TYPE/>2\r\n";

QString textOf(const QModelIndex& index)
{
    return index.data().toString();
}

// The row'th child of `parent` (of the top level when invalid).
QModelIndex rowOf(const CSerializedTreeCtrl& tree, int row, const QModelIndex& parent = QModelIndex())
{
    return tree.model()->index(row, 0, parent);
}

int topLevelCount(const CSerializedTreeCtrl& tree)
{
    return tree.model()->rowCount();
}

// The rows as text: one line per row in pre-order, depth x "-" + text + " " + image + " " + kind.
void describe(const CSerializedTreeCtrl& tree, const QModelIndex& parent, int depth, QStringList& lines)
{
    for (int row = 0; row < tree.model()->rowCount(parent); ++row) {
        const QModelIndex index = rowOf(tree, row, parent);
        // Example: Mail, a group with image 3, at depth 1 gives "-Mail 3 1". Kind is written as 2
        // for an application and 1 otherwise, the same numbers the text form uses.
        lines << QString(depth, QLatin1Char('-')) + textOf(index) + QStringLiteral(" %1 %2")
                     .arg(tree.imageOf(index))
                     .arg(tree.isApplication(index) ? 2 : 1);
        describe(tree, index, depth + 1, lines);
    }
}

QStringList describe(const CSerializedTreeCtrl& tree)
{
    QStringList lines;
    describe(tree, QModelIndex(), 0, lines);
    return lines;
}

}  // namespace

class SerializedTreeCtrlTest : public QObject {
    Q_OBJECT

private slots:
    void textRoundTripShowsEveryNodeAndWritesItBack()
    {
        TestTree tree;
        QCOMPARE(tree.readTreeText(NestedTree), GroupTree::ReadResult::Ok);
        QCOMPARE(describe(tree), (QStringList{
                                     "Internet 32 1", "-Mail 3 1", "--Webmail 2 2", "-Forum 2 2",
                                     "Banking 51 1", "-Accounts 1 1", "--Savings 1 1", "---My Bank 49 2",
                                     "Top Level App 2 2"}));
        // The written text must match the input byte for byte, including the CR LF endings.
        QCOMPARE(tree.writeTreeText(), NestedTree);

        // Reading again replaces everything, rows included.
        tree.readTreeText("Solo<_IMAGE/>7<_TREE_TYPE/>1\r\n");
        QCOMPARE(describe(tree), QStringList{"Solo 7 1"});
    }

    void rowsShowTheStripIconOfTheirNode()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        // Reading a tree leaves icons on, so rows carry decorations.
        QVERIFY(tree.hasIcons());
        const QModelIndex bank = tree.findIndex("My Bank");
        // Both images are converted to one format, and the strip piece is scaled to the
        // decoration's size before comparison.
        const QImage shown = bank.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage strip = kestrova::gui::iconStripImage(49).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown, strip.scaled(shown.size()));
    }

    void readErrorKeepsTheNodesBeforeTheBadLine()
    {
        TestTree tree;
        CollectingReporter reporter;
        // The third line has no image field, so reading stops there.
        const auto result = tree.readTreeText("Good<_IMAGE/>1<_TREE_TYPE/>1\r\n\tChild<_IMAGE/>2<_TREE_TYPE/>2\r\n"
                                              "No image field here\r\nLater<_IMAGE/>1<_TREE_TYPE/>1\r\n",
                                              &reporter);
        QCOMPARE(result, GroupTree::ReadResult::ImageFieldMissing);
        // Nodes read before the bad line are kept, and the line after it is never read.
        QCOMPARE(describe(tree), (QStringList{"Good 1 1", "-Child 2 2"}));
        QCOMPARE(reporter.reports.size(), std::size_t(1));
        QCOMPARE(reporter.reports[0].text, std::string("Tree Serialize error, Image field not found"));
        QCOMPARE(reporter.reports[0].caption, std::string("Error"));
    }

    void insertAppendsAsLastChildInModelAndView()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        const QModelIndex internet = tree.findIndex("Internet");
        // insertNode returns the new row's index, which is the last child of the parent.
        const QModelIndex added = tree.insertNode(internet, "Shop", 2, GroupTree::Kind::Application);
        QCOMPARE(added.parent(), internet);
        QCOMPARE(added.row(), tree.model()->rowCount(internet) - 1);
        QVERIFY(tree.isApplication(added));
        QCOMPARE(tree.kindOf(added), GroupTree::Kind::Application);

        // An invalid parent means the top level.
        const QModelIndex top = tree.insertNode(QModelIndex(), "Games", 1, GroupTree::Kind::Group);
        QVERIFY(!top.parent().isValid());
        QCOMPARE(top.row(), topLevelCount(tree) - 1);
        QCOMPARE(tree.kindOf(top), GroupTree::Kind::Group);

        // The model holds the same: the written text has both nodes where the view shows them.
        const std::string text = tree.writeTreeText();
        // Shop is written right after Forum and before the Banking line, and Games comes last.
        QVERIFY(text.find("\tForum<_IMAGE/>2<_TREE_TYPE/>2\r\n\tShop<_IMAGE/>2<_TREE_TYPE/>2\r\nBanking") != std::string::npos);
        QVERIFY(text.ends_with("Top Level App<_IMAGE/>2<_TREE_TYPE/>2\r\nGames<_IMAGE/>1<_TREE_TYPE/>1\r\n"));
    }

    void findAndSelectTakeTheFirstNodeInPreOrder()
    {
        TestTree tree;
        // "Twin" is a top-level group, an application under it, and an application under Other.
        tree.readTreeText("Twin<_IMAGE/>5<_TREE_TYPE/>1\r\n\tTwin<_IMAGE/>2<_TREE_TYPE/>2\r\n"
                          "Other<_IMAGE/>1<_TREE_TYPE/>1\r\n\tTwin<_IMAGE/>9<_TREE_TYPE/>2\r\n");
        // Search order is pre-order, so the top-level group comes first and its image 5 is
        // reported. findApplicationIndex skips groups and finds the child at row 0; the Twin with
        // image 9 is never reached.
        QCOMPARE(tree.findIndex("Twin"), rowOf(tree, 0));
        QCOMPARE(tree.imageOf(QStringLiteral("Twin")), 5);
        QCOMPARE(tree.findApplicationIndex("Twin"), rowOf(tree, 0, rowOf(tree, 0)));
        QVERIFY(!tree.findIndex("Nobody").isValid());
        // A name that is not found gives -1.
        QCOMPARE(tree.imageOf(QStringLiteral("Nobody")), -1);

        QVERIFY(tree.selectByName("Other"));
        QCOMPARE(tree.selectedIndex(), rowOf(tree, 1));
        QCOMPARE(tree.selectedNode()->text, std::string("Other"));
        // A failed selectByName leaves the existing selection as it was.
        QVERIFY(!tree.selectByName("Nobody"));
        QCOMPARE(tree.selectedIndex(), rowOf(tree, 1));
    }

    void groupPathOfApplications_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("path");
        // The path joins the group names from the top down with "/", without the application
        // itself. It is empty for a top-level application, for a group, and for an unknown name.
        QTest::newRow("two groups deep") << "Webmail" << "Internet/Mail";
        QTest::newRow("one group deep") << "Forum" << "Internet";
        QTest::newRow("three groups deep") << "My Bank" << "Banking/Accounts/Savings";
        QTest::newRow("top level") << "Top Level App" << "";
        QTest::newRow("a group is no application") << "Mail" << "";
        QTest::newRow("not in the tree") << "Nobody" << "";
    }

    void groupPathOfApplications()
    {
        QFETCH(QString, application);
        QFETCH(QString, path);
        TestTree tree;
        tree.readTreeText(NestedTree);
        QCOMPARE(tree.groupPathOf(application), path);
    }

    void storedWindows1252NamesAreShownAndKeptByteForByte()
    {
        TestTree tree;
        // Each name is decoded on its own: the first two are not valid UTF-8 and are read as
        // Windows-1252, while the third is valid UTF-8. Writing back gives the original bytes.
        const std::string text = "Caf\xE9<_IMAGE/>1<_TREE_TYPE/>1\r\n\tM\xFCller<_IMAGE/>2<_TREE_TYPE/>2\r\n"
                                 "Cr\xC3\xA8me<_IMAGE/>1<_TREE_TYPE/>1\r\n";
        tree.readTreeText(text);
        QCOMPARE(textOf(rowOf(tree, 0)), QString::fromUtf8("Caf\xC3\xA9"));
        QCOMPARE(textOf(rowOf(tree, 0, rowOf(tree, 0))), QString::fromUtf8("M\xC3\xBCller"));
        QCOMPARE(textOf(rowOf(tree, 1)), QString::fromUtf8("Cr\xC3\xA8me"));
        QCOMPARE(tree.writeTreeText(), text);
    }

    void finishedLabelEditRenamesTheNodeWithAtMostTwentyCharacters()
    {
        TestTree tree;
        // Shown, so that the in-place editor can open.
        tree.show();
        tree.readTreeText(NestedTree);
        QSignalSpy changed(&tree, &CSerializedTreeCtrl::treeChanged);
        tree.selectByName("Internet");
        // addChildGroup adds "New Group" under the selected group, selects it, and opens its
        // editor.
        GroupTree::Node* group = tree.addChildGroup();
        QVERIFY(group);
        QCOMPARE(group->text, std::string("New Group"));
        QCOMPARE(tree.selectedNode(), group);

        auto* editor = tree.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        // The editor caps input at 20 characters, so QLineEdit itself cuts the typed text.
        QCOMPARE(editor->maxLength(), 20);
        editor->selectAll();
        QTest::keyClicks(editor, "A name that is far longer than twenty");
        QTest::keyClick(editor, Qt::Key_Return);  // the edit is committed from the event loop
        // The commit arrives through the event loop, so QTRY_COMPARE waits for it.
        QTRY_COMPARE(group->text, std::string("A name that is far l"));
        QCOMPARE(textOf(tree.indexOf(group)), QStringLiteral("A name that is far l"));
        QVERIFY(tree.writeTreeText().find("\tA name that is far l<_IMAGE/>1<_TREE_TYPE/>1\r\n") != std::string::npos);
        QVERIFY(changed.count() >= 2);  // the new group, then its name
    }

    void cancelledLabelEditKeepsTheName()
    {
        TestTree tree;
        tree.show();
        tree.readTreeText(NestedTree);
        tree.selectByName("Banking");
        // A group may be renamed by default, so the editor opens.
        QVERIFY(tree.renameSelected());
        auto* editor = tree.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "Changed");
        QTest::keyClick(editor, Qt::Key_Escape);
        // Waits until the editor is gone or hidden, then processes events so that any late commit
        // would show before the checks.
        QTRY_VERIFY(!tree.viewport()->findChild<QLineEdit*>() || !tree.viewport()->findChild<QLineEdit*>()->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(tree.findIndex("Banking").isValid());
        // No node was renamed to the typed text.
        QCOMPARE(tree.groupTree().findByName("Changed"), nullptr);
    }

    void renameOpensOnlyForGroupsUnlessAnyNodeMayBeRenamed()
    {
        TestTree tree;
        tree.show();
        tree.readTreeText(NestedTree);
        tree.selectByName("Forum");
        // Forum is an application, which cannot be renamed until setRenameAnyNode is turned on.
        QVERIFY(!tree.renameSelected());
        tree.setRenameAnyNode(true);
        QVERIFY(tree.renameSelected());
    }

    void addChildGroupDoesNothingUnderAnApplication()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        tree.selectByName("Forum");
        // The command gives null and leaves the text untouched.
        QCOMPARE(tree.addChildGroup(), nullptr);
        QCOMPARE(tree.writeTreeText(), NestedTree);
    }

    void deletingAGroupAsksAndMovesItsApplicationsUp()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        CollectingReporter reporter;
        QString asked;
        tree.selectByName("Accounts");

        // The question is asked through the callback before anything changes. Answering false
        // leaves the tree as it was.
        QVERIFY(!tree.deleteSelected([&](const QString& question) { asked = question; return false; }, reporter));
        QCOMPARE(asked, QStringLiteral("Do you want really to delete 'Accounts' group?"));
        QCOMPARE(tree.writeTreeText(), NestedTree);

        // With a yes, Accounts and its group Savings go, My Bank moves up under Banking, and the
        // selection moves to the deleted group's parent.
        QVERIFY(tree.deleteSelected([](const QString&) { return true; }, reporter));
        QCOMPARE(describe(tree), (QStringList{"Internet 32 1", "-Mail 3 1", "--Webmail 2 2", "-Forum 2 2",
                                              "Banking 51 1", "-My Bank 49 2", "Top Level App 2 2"}));
        QCOMPARE(tree.selectedIndex(), tree.findIndex("Banking"));
        QVERIFY(reporter.reports.empty());
    }

    void deletingAnApplicationIsRefused()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        CollectingReporter reporter;
        bool asked = false;
        tree.selectByName("Forum");
        // An application is refused before any question is asked, with one report.
        QVERIFY(!tree.deleteSelected([&](const QString&) { asked = true; return true; }, reporter));
        QVERIFY(!asked);
        QCOMPARE(reporter.reports.size(), std::size_t(1));
        QCOMPARE(reporter.reports[0].text, std::string("Delete applications from main window."));
        QCOMPARE(tree.writeTreeText(), NestedTree);
    }

    void moveToNamedGroupKeepsTheMovedNodeSelected()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        CollectingReporter reporter;
        QSignalSpy changed(&tree, &CSerializedTreeCtrl::treeChanged);
        tree.selectByName("Mail");
        // Mail moves with its subtree under Savings, stays selected, opens its new parent, and
        // sends one treeChanged.
        QCOMPARE(tree.moveSelectedToGroup("Savings", reporter), GroupTree::MoveResult::Moved);
        QCOMPARE(textOf(tree.selectedIndex()), QStringLiteral("Mail"));
        QCOMPARE(tree.groupPathOf("Webmail"), QStringLiteral("Banking/Accounts/Savings/Mail"));
        QVERIFY(tree.isExpanded(tree.findIndex("Savings")));
        QCOMPARE(changed.count(), 1);

        // RootMarker moves Mail to the top level, so Webmail's path is just Mail.
        QCOMPARE(tree.moveSelectedToGroup(GroupTree::RootMarker, reporter), GroupTree::MoveResult::Moved);
        QCOMPARE(tree.groupPathOf("Webmail"), QStringLiteral("Mail"));

        // An unknown target leaves a report and no treeChanged; the count stays at 2.
        QCOMPARE(tree.moveSelectedToGroup("No such group", reporter), GroupTree::MoveResult::TargetNotFound);
        QCOMPARE(reporter.reports.size(), std::size_t(1));
        QCOMPARE(reporter.reports[0].text, std::string("Group item not found."));
        QCOMPARE(changed.count(), 2);
    }

    void dropMovesOntoGroupsOnly()
    {
        TestTree tree;
        // A shown, sized view gives rows real rectangles for visualRect. The nine rows leave empty
        // space below them, and expandAll makes the nested rows hit-testable.
        tree.resize(300, 400);
        tree.show();
        tree.readTreeText(NestedTree);
        tree.expandAll();
        QSignalSpy changed(&tree, &CSerializedTreeCtrl::treeChanged);

        tree.selectByName("Forum");
        tree.dropSelectedOn(tree.findIndex("Top Level App"));  // an application: refused
        QCOMPARE(tree.writeTreeText(), NestedTree);

        tree.selectByName("Internet");
        tree.dropSelectedOn(tree.findIndex("Webmail"));  // below itself: refused
        // Webmail and Mail both lie below Internet, so both drops are refused and nothing changes.
        tree.dropSelectedOn(tree.findIndex("Mail"));
        QCOMPARE(tree.writeTreeText(), NestedTree);
        QCOMPARE(changed.count(), 0);

        tree.selectByName("Forum");
        // Forum moves into Savings and stays selected.
        tree.dropSelectedOn(tree.findIndex("Savings"));
        QCOMPARE(tree.groupPathOf("Forum"), QStringLiteral("Banking/Accounts/Savings"));
        QCOMPARE(textOf(tree.selectedIndex()), QStringLiteral("Forum"));
        QCOMPARE(changed.count(), 1);

        tree.dropSelectedOn(QModelIndex());  // the empty area below the rows: the top level
        QCOMPARE(tree.groupPathOf("Forum"), QString());
        QVERIFY(!tree.findIndex("Forum").parent().isValid());
        // A drop on the empty area appends the node as the last top-level row.
        QCOMPARE(tree.findIndex("Forum").row(), topLevelCount(tree) - 1);
    }

    void dropFromAnotherTreeIsRefused()
    {
        TestTree tree;
        TestTree other;
        tree.resize(300, 400);
        tree.show();
        tree.readTreeText(NestedTree);
        other.readTreeText(NestedTree);
        tree.selectByName("Forum");
        // Drag data from another tree is refused even though its names match, and so is empty mime
        // data. drop takes ownership of the data it is given.
        tree.drop(tree.findIndex("Banking"), other.dragMimeData());
        QCOMPARE(tree.writeTreeText(), NestedTree);
        tree.drop(tree.findIndex("Banking"), new QMimeData());
        QCOMPARE(tree.writeTreeText(), NestedTree);
        tree.dropSelectedOn(tree.findIndex("Banking"));  // the same drop from the tree itself
        QCOMPARE(tree.groupPathOf("Forum"), QStringLiteral("Banking"));
    }

    void wrapAndIconCommandsChangeTheModel()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        tree.selectByName("Forum");
        // The returned node is the wrapped application, still selected, now inside a new group in
        // Internet.
        GroupTree::Node* moved = tree.wrapSelectedInNewGroup();
        QVERIFY(moved);
        QCOMPARE(tree.selectedNode(), moved);
        QCOMPARE(tree.groupPathOf("Forum"), QStringLiteral("Internet/New Group"));

        // Chooser position 1 is stored as image 0.
        QVERIFY(tree.setSelectedIconFromChooser(1));
        QCOMPARE(tree.imageOf(tree.selectedIndex()), 0);
        QCOMPARE(moved->image, 0);
    }

    void removeApplicationRemovesTheFirstApplicationOnly()
    {
        TestTree tree;
        tree.readTreeText("Twin<_IMAGE/>5<_TREE_TYPE/>1\r\n\tTwin<_IMAGE/>2<_TREE_TYPE/>2\r\n\tTwin<_IMAGE/>3<_TREE_TYPE/>2\r\n");
        // By pre-order, the top-level group is the one selected.
        tree.selectByName("Twin");
        // Only the first application named Twin, the one with image 2, is removed, and the
        // selected group is unaffected.
        QVERIFY(tree.removeApplication("Twin"));
        QCOMPARE(describe(tree), (QStringList{"Twin 5 1", "-Twin 3 2"}));
        QCOMPARE(tree.selectedIndex(), rowOf(tree, 0));
        // Removing the selected application clears the selection.
        tree.selectNode(tree.nodeOf(rowOf(tree, 0, rowOf(tree, 0))));
        QVERIFY(tree.removeApplication("Twin"));
        QVERIFY(!tree.selectedIndex().isValid());
        // No application named Twin is left, so the call gives false.
        QVERIFY(!tree.removeApplication("Twin"));
    }

    void refreshShowsDirectModelChangesAndKeepsExpansionAndSelection()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        tree.setExpanded(tree.findIndex("Banking"), true);
        tree.selectByName("Top Level App");
        GroupTree::Node* banking = tree.groupTree().findByName("Banking");
        // The tree is changed directly, outside the view. refresh rebuilds the rows and keeps
        // expansion and selection.
        tree.groupTree().insert(banking, "Card", 49, GroupTree::Kind::Application);
        tree.refresh();
        const QModelIndex card = tree.findIndex("Card");
        QVERIFY(card.isValid());
        QCOMPARE(card.parent(), tree.findIndex("Banking"));
        QVERIFY(tree.isExpanded(tree.findIndex("Banking")));
        QVERIFY(!tree.isExpanded(tree.findIndex("Internet")));
        QCOMPARE(tree.selectedIndex(), tree.findIndex("Top Level App"));
    }

    void commandsKeepTheExpansionOfTheNodesThatStayAndSelectQuietly()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        for (const char* group : {"Internet", "Mail", "Banking"})
            tree.setExpanded(tree.findIndex(group), true);
        QSignalSpy selected(&tree, &CSerializedTreeCtrl::applicationSelected);
        CollectingReporter reporter;

        // A move: the moved group keeps its own expansion, and its new parent opens.
        tree.selectByName("Mail");
        // Mail keeps its own expansion and its new parent Accounts opens, while the sibling
        // Savings stays closed.
        QCOMPARE(tree.moveSelectedToGroup("Accounts", reporter), GroupTree::MoveResult::Moved);
        QVERIFY(tree.isExpanded(tree.findIndex("Mail")));
        QVERIFY(tree.isExpanded(tree.findIndex("Accounts")));
        QVERIFY(tree.isExpanded(tree.findIndex("Internet")));
        QVERIFY(!tree.isExpanded(tree.findIndex("Savings")));

        // A wrap and a delete rebuild the rows: the expanded groups stay expanded.
        tree.selectByName("Forum");
        // The wrap rebuilds the rows; groups that were open stay open, and the new group opens to
        // show Forum.
        QVERIFY(tree.wrapSelectedInNewGroup());
        QCOMPARE(textOf(tree.selectedIndex()), QStringLiteral("Forum"));
        QVERIFY(tree.isExpanded(tree.findIndex("Internet")));
        QVERIFY(tree.isExpanded(tree.findIndex("New Group")));
        QVERIFY(tree.isExpanded(tree.findIndex("Mail")));
        tree.selectByName("Savings");
        // After deleting Savings, the selection moves to its parent Accounts.
        QVERIFY(tree.deleteSelected([](const QString&) { return true; }, reporter));
        QCOMPARE(textOf(tree.selectedIndex()), QStringLiteral("Accounts"));
        QVERIFY(tree.isExpanded(tree.findIndex("Banking")));
        QVERIFY(tree.isExpanded(tree.findIndex("Mail")));
        QVERIFY(tree.isExpanded(tree.findIndex("Internet")));

        // Only the user's own selection of an application (Forum, by name) was announced, not
        // the command selecting the wrapped application.
        QCOMPARE(selected.count(), 1);
        // None of the commands left a report.
        QVERIFY(reporter.reports.empty());
    }

    void directChangeThatRemovesNodesKeepsTheStateOfTheRest()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        for (const char* group : {"Banking", "Accounts", "Savings"})
            tree.setExpanded(tree.findIndex(group), true);
        tree.selectByName("My Bank");
        // changeTree runs the direct change and rebuilds the rows. Removing the selected node
        // clears the selection.
        tree.changeTree([&] { tree.groupTree().removeApplication("My Bank"); });
        QVERIFY(!tree.findIndex("My Bank").isValid());
        QVERIFY(!tree.selectedIndex().isValid());
        QCOMPARE(tree.selectedNode(), nullptr);
        QVERIFY(tree.isExpanded(tree.findIndex("Accounts")));

        tree.selectByName("Accounts");
        // Removing a node elsewhere keeps the selection and the open groups, and Internet, never
        // opened, stays closed.
        tree.changeTree([&] { tree.groupTree().removeApplication("Forum"); });
        QCOMPARE(tree.selectedIndex(), tree.findIndex("Accounts"));
        QVERIFY(tree.isExpanded(tree.findIndex("Banking")));
        QVERIFY(tree.isExpanded(tree.findIndex("Savings")));
        QVERIFY(!tree.isExpanded(tree.findIndex("Internet")));
        QCOMPARE(tree.groupPathOf("Forum"), QString());
    }

    void rebuildingCommandsKeepTheScrollPosition()
    {
        TestTree tree;
        // Sixty top-level rows in a 120-pixel view give the scroll bar a range.
        tree.resize(200, 120);
        tree.show();
        std::string text;
        for (int group = 0; group < 60; ++group)
            text += "Group " + std::to_string(group) + "<_IMAGE/>1<_TREE_TYPE/>1\r\n";
        tree.readTreeText(text);
        tree.selectByName("Group 1");
        tree.verticalScrollBar()->setValue(30);
        // The value is read back because setValue may clamp to the scroll bar's range.
        const int scrolled = tree.verticalScrollBar()->value();
        QVERIFY(scrolled > 0);

        tree.refresh();
        QCOMPARE(tree.verticalScrollBar()->value(), scrolled);
        CollectingReporter reporter;
        // Group 59 holds nothing, so deleting it needs no question about applications, and the
        // scroll value must survive the rebuild.
        tree.selectNode(tree.groupTree().findByName("Group 59"));
        tree.verticalScrollBar()->setValue(scrolled);
        QVERIFY(tree.deleteSelected([](const QString&) { return true; }, reporter));
        QCOMPARE(tree.verticalScrollBar()->value(), scrolled);
    }

    void selectingAnApplicationAnnouncesIt()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        QSignalSpy selected(&tree, &CSerializedTreeCtrl::applicationSelected);
        tree.selectByName("Internet");
        // Selecting a group is not announced. Selecting an application is announced with its name.
        QCOMPARE(selected.count(), 0);
        tree.selectByName("My Bank");
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("My Bank"));
    }
};

// QTEST_MAIN supplies main. The moc include provides the meta-object code for the class in this
// .cpp.
QTEST_MAIN(SerializedTreeCtrlTest)
#include "SerializedTreeCtrlTest.moc"
