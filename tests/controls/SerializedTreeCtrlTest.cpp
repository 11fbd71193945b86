#include "controls/CSerializedTreeCtrl.h"
#include "controls/Resources.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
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
        setDragAndDropEnabled(true);
        showTree(&model_);
    }
    ~TestTree() override { showTree(nullptr); }

    GroupTree& groupTree() { return model_; }

    void dropSelectedOn(QTreeWidgetItem* target) { drop(target, dragMimeData()); }

    void drop(QTreeWidgetItem* target, QMimeData* dragData)
    {
        const QPoint position = target ? visualItemRect(target).center() : QPoint(5, viewport()->height() - 2);
        std::unique_ptr<QMimeData> data(dragData);
        QDropEvent event(position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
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

// The items as text: one line per item in pre-order, depth x "-" + text + " " + image + " " + kind.
void describe(const CSerializedTreeCtrl& tree, QTreeWidgetItem* item, int depth, QStringList& lines)
{
    lines << QString(depth, QLatin1Char('-')) + item->text(0) + QStringLiteral(" %1 %2")
                 .arg(tree.imageOf(item))
                 .arg(tree.isApplication(item) ? 2 : 1);
    for (int i = 0; i < item->childCount(); ++i)
        describe(tree, item->child(i), depth + 1, lines);
}

QStringList describe(const CSerializedTreeCtrl& tree)
{
    QStringList lines;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        describe(tree, tree.topLevelItem(i), 0, lines);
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
        QCOMPARE(tree.writeTreeText(), NestedTree);

        // Reading again replaces everything, items included.
        tree.readTreeText("Solo<_IMAGE/>7<_TREE_TYPE/>1\r\n");
        QCOMPARE(describe(tree), QStringList{"Solo 7 1"});
    }

    void itemsShowTheStripIconOfTheirNode()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        QVERIFY(tree.hasIcons());
        QTreeWidgetItem* bank = tree.findItem("My Bank");
        const QImage shown = bank->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage strip = kestrova::gui::iconStripImage(49).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown, strip.scaled(shown.size()));
    }

    void readErrorKeepsTheNodesBeforeTheBadLine()
    {
        TestTree tree;
        CollectingReporter reporter;
        const auto result = tree.readTreeText("Good<_IMAGE/>1<_TREE_TYPE/>1\r\n\tChild<_IMAGE/>2<_TREE_TYPE/>2\r\n"
                                              "No image field here\r\nLater<_IMAGE/>1<_TREE_TYPE/>1\r\n",
                                              &reporter);
        QCOMPARE(result, GroupTree::ReadResult::ImageFieldMissing);
        QCOMPARE(describe(tree), (QStringList{"Good 1 1", "-Child 2 2"}));
        QCOMPARE(reporter.reports.size(), std::size_t(1));
        QCOMPARE(reporter.reports[0].text, std::string("Tree Serialize error, Image field not found"));
        QCOMPARE(reporter.reports[0].caption, std::string("Error"));
    }

    void insertAppendsAsLastChildInModelAndView()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        QTreeWidgetItem* internet = tree.findItem("Internet");
        QTreeWidgetItem* added = tree.insertNode(internet, "Shop", 2, GroupTree::Kind::Application);
        QCOMPARE(added->parent(), internet);
        QCOMPARE(internet->indexOfChild(added), internet->childCount() - 1);
        QVERIFY(tree.isApplication(added));
        QCOMPARE(tree.kindOf(added), GroupTree::Kind::Application);

        QTreeWidgetItem* top = tree.insertNode(nullptr, "Games", 1, GroupTree::Kind::Group);
        QCOMPARE(tree.indexOfTopLevelItem(top), tree.topLevelItemCount() - 1);
        QCOMPARE(tree.kindOf(top), GroupTree::Kind::Group);

        // The model holds the same: the written text has both nodes where the view shows them.
        const std::string text = tree.writeTreeText();
        QVERIFY(text.find("\tForum<_IMAGE/>2<_TREE_TYPE/>2\r\n\tShop<_IMAGE/>2<_TREE_TYPE/>2\r\nBanking") != std::string::npos);
        QVERIFY(text.ends_with("Top Level App<_IMAGE/>2<_TREE_TYPE/>2\r\nGames<_IMAGE/>1<_TREE_TYPE/>1\r\n"));
    }

    void findAndSelectTakeTheFirstNodeInPreOrder()
    {
        TestTree tree;
        tree.readTreeText("Twin<_IMAGE/>5<_TREE_TYPE/>1\r\n\tTwin<_IMAGE/>2<_TREE_TYPE/>2\r\n"
                          "Other<_IMAGE/>1<_TREE_TYPE/>1\r\n\tTwin<_IMAGE/>9<_TREE_TYPE/>2\r\n");
        QTreeWidgetItem* first = tree.findItem("Twin");
        QCOMPARE(first, tree.topLevelItem(0));
        QCOMPARE(tree.imageOf(QStringLiteral("Twin")), 5);
        QCOMPARE(tree.findApplicationItem("Twin"), tree.topLevelItem(0)->child(0));
        QCOMPARE(tree.findItem("Nobody"), nullptr);
        QCOMPARE(tree.imageOf(QStringLiteral("Nobody")), -1);

        QVERIFY(tree.selectByName("Other"));
        QCOMPARE(tree.selectedItem(), tree.topLevelItem(1));
        QCOMPARE(tree.selectedNode()->text, std::string("Other"));
        QVERIFY(!tree.selectByName("Nobody"));
        QCOMPARE(tree.selectedItem(), tree.topLevelItem(1));
    }

    void groupPathOfApplications_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("path");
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
        const std::string text = "Caf\xE9<_IMAGE/>1<_TREE_TYPE/>1\r\n\tM\xFCller<_IMAGE/>2<_TREE_TYPE/>2\r\n"
                                 "Cr\xC3\xA8me<_IMAGE/>1<_TREE_TYPE/>1\r\n";
        tree.readTreeText(text);
        QCOMPARE(tree.topLevelItem(0)->text(0), QString::fromUtf8("Caf\xC3\xA9"));
        QCOMPARE(tree.topLevelItem(0)->child(0)->text(0), QString::fromUtf8("M\xC3\xBCller"));
        QCOMPARE(tree.topLevelItem(1)->text(0), QString::fromUtf8("Cr\xC3\xA8me"));
        QCOMPARE(tree.writeTreeText(), text);
    }

    void finishedLabelEditRenamesTheNodeWithAtMostTwentyCharacters()
    {
        TestTree tree;
        tree.show();
        tree.readTreeText(NestedTree);
        QSignalSpy changed(&tree, &CSerializedTreeCtrl::treeChanged);
        tree.selectByName("Internet");
        GroupTree::Node* group = tree.addChildGroup();
        QVERIFY(group);
        QCOMPARE(group->text, std::string("New Group"));
        QCOMPARE(tree.selectedNode(), group);

        auto* editor = tree.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->maxLength(), 20);
        editor->selectAll();
        QTest::keyClicks(editor, "A name that is far longer than twenty");
        QTest::keyClick(editor, Qt::Key_Return);  // the edit is committed from the event loop
        QTRY_COMPARE(group->text, std::string("A name that is far l"));
        QCOMPARE(tree.itemOf(group)->text(0), QStringLiteral("A name that is far l"));
        QVERIFY(tree.writeTreeText().find("\tA name that is far l<_IMAGE/>1<_TREE_TYPE/>1\r\n") != std::string::npos);
        QVERIFY(changed.count() >= 2);  // the new group, then its name
    }

    void cancelledLabelEditKeepsTheName()
    {
        TestTree tree;
        tree.show();
        tree.readTreeText(NestedTree);
        tree.selectByName("Banking");
        QVERIFY(tree.renameSelected());
        auto* editor = tree.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "Changed");
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!tree.viewport()->findChild<QLineEdit*>() || !tree.viewport()->findChild<QLineEdit*>()->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(tree.findItem("Banking"));
        QCOMPARE(tree.groupTree().findByName("Changed"), nullptr);
    }

    void renameOpensOnlyForGroupsUnlessAnyNodeMayBeRenamed()
    {
        TestTree tree;
        tree.show();
        tree.readTreeText(NestedTree);
        tree.selectByName("Forum");
        QVERIFY(!tree.renameSelected());
        tree.setRenameAnyNode(true);
        QVERIFY(tree.renameSelected());
    }

    void addChildGroupDoesNothingUnderAnApplication()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        tree.selectByName("Forum");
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

        QVERIFY(!tree.deleteSelected([&](const QString& question) { asked = question; return false; }, reporter));
        QCOMPARE(asked, QStringLiteral("Do you want really to delete 'Accounts' group?"));
        QCOMPARE(tree.writeTreeText(), NestedTree);

        QVERIFY(tree.deleteSelected([](const QString&) { return true; }, reporter));
        QCOMPARE(describe(tree), (QStringList{"Internet 32 1", "-Mail 3 1", "--Webmail 2 2", "-Forum 2 2",
                                              "Banking 51 1", "-My Bank 49 2", "Top Level App 2 2"}));
        QCOMPARE(tree.selectedItem(), tree.findItem("Banking"));
        QVERIFY(reporter.reports.empty());
    }

    void deletingAnApplicationIsRefused()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        CollectingReporter reporter;
        bool asked = false;
        tree.selectByName("Forum");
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
        QCOMPARE(tree.moveSelectedToGroup("Savings", reporter), GroupTree::MoveResult::Moved);
        QCOMPARE(tree.selectedItem()->text(0), QStringLiteral("Mail"));
        QCOMPARE(tree.groupPathOf("Webmail"), QStringLiteral("Banking/Accounts/Savings/Mail"));
        QVERIFY(tree.findItem("Savings")->isExpanded());
        QCOMPARE(changed.count(), 1);

        QCOMPARE(tree.moveSelectedToGroup(GroupTree::RootMarker, reporter), GroupTree::MoveResult::Moved);
        QCOMPARE(tree.groupPathOf("Webmail"), QStringLiteral("Mail"));

        QCOMPARE(tree.moveSelectedToGroup("No such group", reporter), GroupTree::MoveResult::TargetNotFound);
        QCOMPARE(reporter.reports.size(), std::size_t(1));
        QCOMPARE(reporter.reports[0].text, std::string("Group item not found."));
        QCOMPARE(changed.count(), 2);
    }

    void dropMovesOntoGroupsOnly()
    {
        TestTree tree;
        tree.resize(300, 400);
        tree.show();
        tree.readTreeText(NestedTree);
        tree.expandAll();
        QSignalSpy changed(&tree, &CSerializedTreeCtrl::treeChanged);

        tree.selectByName("Forum");
        tree.dropSelectedOn(tree.findItem("Top Level App"));  // an application: refused
        QCOMPARE(tree.writeTreeText(), NestedTree);

        tree.selectByName("Internet");
        tree.dropSelectedOn(tree.findItem("Webmail"));  // below itself: refused
        tree.dropSelectedOn(tree.findItem("Mail"));
        QCOMPARE(tree.writeTreeText(), NestedTree);
        QCOMPARE(changed.count(), 0);

        tree.selectByName("Forum");
        tree.dropSelectedOn(tree.findItem("Savings"));
        QCOMPARE(tree.groupPathOf("Forum"), QStringLiteral("Banking/Accounts/Savings"));
        QCOMPARE(tree.selectedItem()->text(0), QStringLiteral("Forum"));
        QCOMPARE(changed.count(), 1);

        tree.dropSelectedOn(nullptr);  // the empty area below the items: the top level
        QCOMPARE(tree.groupPathOf("Forum"), QString());
        QCOMPARE(tree.indexOfTopLevelItem(tree.findItem("Forum")), tree.topLevelItemCount() - 1);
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
        tree.drop(tree.findItem("Banking"), other.dragMimeData());
        QCOMPARE(tree.writeTreeText(), NestedTree);
        tree.drop(tree.findItem("Banking"), new QMimeData());
        QCOMPARE(tree.writeTreeText(), NestedTree);
        tree.dropSelectedOn(tree.findItem("Banking"));  // the same drop from the tree itself
        QCOMPARE(tree.groupPathOf("Forum"), QStringLiteral("Banking"));
    }

    void wrapAndIconCommandsChangeTheModel()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        tree.selectByName("Forum");
        GroupTree::Node* moved = tree.wrapSelectedInNewGroup();
        QVERIFY(moved);
        QCOMPARE(tree.selectedNode(), moved);
        QCOMPARE(tree.groupPathOf("Forum"), QStringLiteral("Internet/New Group"));

        QVERIFY(tree.setSelectedIconFromChooser(1));
        QCOMPARE(tree.imageOf(tree.selectedItem()), 0);
        QCOMPARE(moved->image, 0);
    }

    void removeApplicationRemovesTheFirstApplicationOnly()
    {
        TestTree tree;
        tree.readTreeText("Twin<_IMAGE/>5<_TREE_TYPE/>1\r\n\tTwin<_IMAGE/>2<_TREE_TYPE/>2\r\n\tTwin<_IMAGE/>3<_TREE_TYPE/>2\r\n");
        tree.selectByName("Twin");
        QVERIFY(tree.removeApplication("Twin"));
        QCOMPARE(describe(tree), (QStringList{"Twin 5 1", "-Twin 3 2"}));
        QCOMPARE(tree.selectedItem(), tree.topLevelItem(0));
        tree.selectNode(tree.nodeOf(tree.topLevelItem(0)->child(0)));
        QVERIFY(tree.removeApplication("Twin"));
        QCOMPARE(tree.selectedItem(), nullptr);
        QVERIFY(!tree.removeApplication("Twin"));
    }

    void refreshShowsDirectModelChangesAndKeepsExpansionAndSelection()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        tree.findItem("Banking")->setExpanded(true);
        tree.selectByName("Top Level App");
        GroupTree::Node* banking = tree.groupTree().findByName("Banking");
        tree.groupTree().insert(banking, "Card", 49, GroupTree::Kind::Application);
        tree.refresh();
        QTreeWidgetItem* card = tree.findItem("Card");
        QVERIFY(card);
        QCOMPARE(card->parent(), tree.findItem("Banking"));
        QVERIFY(tree.findItem("Banking")->isExpanded());
        QVERIFY(!tree.findItem("Internet")->isExpanded());
        QCOMPARE(tree.selectedItem(), tree.findItem("Top Level App"));
    }

    void selectingAnApplicationAnnouncesIt()
    {
        TestTree tree;
        tree.readTreeText(NestedTree);
        QSignalSpy selected(&tree, &CSerializedTreeCtrl::applicationSelected);
        tree.selectByName("Internet");
        QCOMPARE(selected.count(), 0);
        tree.selectByName("My Bank");
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("My Bank"));
    }
};

QTEST_MAIN(SerializedTreeCtrlTest)
#include "SerializedTreeCtrlTest.moc"
