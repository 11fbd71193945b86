/*
 * Tests GroupTreeModel, the Qt item model over a GroupTree read from tab-indented text. Each
 * fixture reads the text into a tree, hands the tree to the model, and only then attaches
 * QAbstractItemModelTester, which checks every later signal and answer against the rows. Edits
 * made through the model's own methods must appear as fine-grained row insertions, removals, moves
 * or data changes. Changes that touch many places, direct tree changes run through changeDirectly,
 * readTreeText and clear appear as resets instead.
 */
#include "controls/GroupTreeModel.h"
#include "controls/Resources.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using kestrova::CollectingReporter;
using kestrova::GroupTree;
using kestrova::gui::GroupTreeModel;

namespace {

// Groups and applications nested three deep (lines end with CR LF).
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

// A model over a tree of its own, checked throughout by Qt's model tester (every signal it sends
// and every answer it gives must agree with the rows it reports).
struct ModelFixture {
    // Declared first, so it is built before the model and destroyed after both the tester and the
    // model.
    GroupTree tree;
    GroupTreeModel model;
    // Created in the constructor body after setTree, so the tester starts from the full tree.
    std::unique_ptr<QAbstractItemModelTester> tester;

    explicit ModelFixture(const std::string& text = NestedTree)
    {
        tree.readTreeText(text);
        model.setTree(&tree);
        // QtTest reporting mode makes any inconsistency the tester finds fail the running test.
        tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // The fixture's trees use unique names, so each lookup names a single node.
    GroupTree::Node* node(const char* name) { return tree.findByName(name); }
    QModelIndex index(const char* name) const { return model.indexOf(tree.findByName(name)); }
};

// The node texts below `parent` as the model reports them, in row order.
QStringList rowTexts(const GroupTreeModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row)
        texts << model.index(row, 0, parent).data().toString();
    return texts;
}

}  // namespace

class GroupTreeModelTest : public QObject {
    Q_OBJECT

private slots:
    void everyNodeHasAnIndexThatLeadsBackToIt()
    {
        ModelFixture f;
        int nodes = 0;
        // forEach visits every node with its depth; top-level nodes have depth 0, as the level
        // count checks.
        f.tree.forEach([&](const GroupTree::Node& node, int depth) {
            ++nodes;
            const QModelIndex index = f.model.indexOf(&node);
            QVERIFY(index.isValid());
            QCOMPARE(f.model.nodeOf(index), &node);
            // A top-level node's parent is the hidden root, whose index is invalid, which matches
            // the invalid parent index.
            QCOMPARE(f.model.parent(index), f.model.indexOf(node.parent));
            QCOMPARE(f.model.index(index.row(), 0, index.parent()), index);
            QCOMPARE(f.model.rowCount(index), int(node.children.size()));
            int levels = 0;
            for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
                ++levels;
            QCOMPARE(levels, depth);
        });
        // NestedTree has nine lines, giving nine nodes; the hidden root is not visited.
        QCOMPARE(nodes, 9);
        QCOMPARE(rowTexts(f.model), QStringList({"Internet", "Banking", "Top Level App"}));
        QCOMPARE(rowTexts(f.model, f.index("Accounts")), QStringList{"Savings"});
        // The root and null both map to the invalid index. Row 3 and column 1 lie past the three
        // top-level rows and the single column.
        QVERIFY(!f.model.indexOf(&f.tree.root()).isValid());
        QVERIFY(!f.model.indexOf(nullptr).isValid());
        QVERIFY(!f.model.index(3, 0).isValid());
        QVERIFY(!f.model.index(0, 1).isValid());
        QCOMPARE(f.model.columnCount(), 1);
    }

    void withoutATreeThereAreNoRows()
    {
        // With no tree set, the model must still answer consistently: no rows, and edits give null
        // or false.
        GroupTreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.index(0, 0).isValid());
        QCOMPARE(model.insert(nullptr, "Lost", 1, GroupTree::Kind::Group), nullptr);
        QVERIFY(!model.removeApplication("Lost"));
    }

    void rolesGiveTextKindAndIcon()
    {
        // These bytes are not valid UTF-8, so the names are read as Windows-1252 and shown as the
        // expected strings below.
        ModelFixture f("Caf\xE9<_IMAGE/>32<_TREE_TYPE/>1\r\n\tM\xFC" "ller<_IMAGE/>49<_TREE_TYPE/>2\r\n");
        const QModelIndex group = f.model.index(0, 0);
        const QModelIndex application = f.model.index(0, 0, group);
        QCOMPARE(group.data(Qt::DisplayRole).toString(), QString::fromUtf8("Caf\xC3\xA9"));
        QCOMPARE(application.data(Qt::EditRole).toString(), QString::fromUtf8("M\xC3\xBCller"));
        QCOMPARE(group.data(GroupTreeModel::KindRole).toInt(), int(GroupTree::Kind::Group));
        QCOMPARE(application.data(GroupTreeModel::KindRole).toInt(), int(GroupTree::Kind::Application));

        // Icons are off until setIconsShown is called, so the decoration is null.
        QVERIFY(application.data(Qt::DecorationRole).value<QIcon>().isNull());
        QSignalSpy changed(&f.model, &GroupTreeModel::dataChanged);
        f.model.setIconsShown(true);
        QCOMPARE(changed.count(), 2);  // the top level, then the group's children
        const QImage shown = application.data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
        // The application's image number 49 selects the strip icon at position 49.
        QCOMPARE(shown, kestrova::gui::iconStripIcon(49).pixmap(16).toImage());
    }

    void flagsLetDropsOnGroupsAndTheEmptyAreaOnly()
    {
        ModelFixture f;
        // Every node can be selected, renamed and dragged, but only groups accept drops. The
        // invalid index stands for the empty area, which accepts drops to the top level.
        const Qt::ItemFlags common = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
        QCOMPARE(f.model.flags(f.index("Mail")), common | Qt::ItemIsDropEnabled);
        QCOMPARE(f.model.flags(f.index("Webmail")), common);
        QCOMPARE(f.model.flags(QModelIndex()), Qt::ItemIsDropEnabled);
        QCOMPARE(f.model.mimeTypes(), QStringList{GroupTreeModel::DragFormat});
        QCOMPARE(f.model.supportedDropActions(), Qt::MoveAction);
    }

    void setDataRenamesWithinTheLabelLimit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("renamed");
        // Names longer than 20 are cut to their first 20 characters. The count is in QString
        // characters, not bytes, so 25 accented characters become 20.
        QTest::newRow("short") << "Bills" << "Bills" << 1;
        QTest::newRow("exactly twenty") << "12345678901234567890" << "12345678901234567890" << 1;
        QTest::newRow("cut after twenty") << "A name that is far longer than twenty" << "A name that is far l" << 1;
        QTest::newRow("accented, cut by characters") << QString(25, QChar(0xE9)) << QString(20, QChar(0xE9)) << 1;
        // Renaming to the current name still returns true but sends neither signal.
        QTest::newRow("the same name") << "Accounts" << "Accounts" << 0;
    }

    void setDataRenamesWithinTheLabelLimit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(int, renamed);
        ModelFixture f;
        GroupTree::Node* accounts = f.node("Accounts");
        const QModelIndex index = f.model.indexOf(accounts);
        QSignalSpy renames(&f.model, &GroupTreeModel::nodeRenamed);
        QSignalSpy changes(&f.model, &GroupTreeModel::dataChanged);
        // setData's default role is Qt::EditRole, which the model accepts.
        QVERIFY(f.model.setData(index, typed));
        QCOMPARE(QString::fromStdString(accounts->text), stored);
        QCOMPARE(index.data().toString(), stored);
        QCOMPARE(renames.count(), renamed);
        QCOMPARE(changes.count(), renamed);
        if (renamed)
            QCOMPARE(renames.at(0).at(0).value<QModelIndex>(), index);
    }

    void setDataOfOtherRolesOrNoNodeChangesNothing()
    {
        ModelFixture f;
        // Only the edit role renames, and an invalid index is refused. The written text must come
        // back unchanged byte for byte.
        QVERIFY(!f.model.setData(f.index("Mail"), QStringLiteral("Other"), Qt::DisplayRole));
        QVERIFY(!f.model.setData(QModelIndex(), QStringLiteral("Other")));
        QCOMPARE(f.tree.writeTreeText(), NestedTree);
    }

    void insertsAndRemovalsAreSignalledAsRows()
    {
        ModelFixture f;
        QSignalSpy inserted(&f.model, &GroupTreeModel::rowsInserted);
        QSignalSpy removed(&f.model, &GroupTreeModel::rowsRemoved);
        QSignalSpy reset(&f.model, &GroupTreeModel::modelReset);

        // insert appends the new node as the last child. Internet already has Mail and Forum, so
        // Shop arrives at row 2 under Internet.
        GroupTree::Node* shop = f.model.insert(f.node("Internet"), "Shop", 2, GroupTree::Kind::Application);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(0).value<QModelIndex>(), f.index("Internet"));
        QCOMPARE(inserted.at(0).at(1).toInt(), 2);
        QCOMPARE(f.model.indexOf(shop).row(), 2);

        // The child group goes after My Bank at row 1 of Savings. The sibling of Banking is
        // announced under the invalid parent at row 3, after Top Level App, so a sibling goes to
        // the end of the parent rather than next to its node.
        QVERIFY(f.model.addChildGroup(f.node("Savings")));
        QVERIFY(f.model.addSiblingGroup(f.node("Banking")));
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(inserted.at(1).at(0).value<QModelIndex>(), f.index("Savings"));
        QCOMPARE(inserted.at(1).at(1).toInt(), 1);
        QVERIFY(!inserted.at(2).at(0).value<QModelIndex>().isValid());
        QCOMPARE(inserted.at(2).at(1).toInt(), 3);
        QCOMPARE(rowTexts(f.model), QStringList({"Internet", "Banking", "Top Level App", "New Group"}));

        QCOMPARE(f.model.addChildGroup(f.node("Forum")), nullptr);  // never under an application
        QCOMPARE(f.model.addSiblingGroup(f.node("Forum")), nullptr);
        // Refused calls send no signal.
        QCOMPARE(inserted.count(), 3);

        // My Bank was row 0 under Savings, so its removal is announced at that row.
        QVERIFY(f.model.removeApplication("My Bank"));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).value<QModelIndex>(), f.index("Savings"));
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        QCOMPARE(rowTexts(f.model, f.index("Savings")), QStringList{"New Group"});
        QVERIFY(!f.model.removeApplication("Internet"));  // a group is no application
        QCOMPARE(removed.count(), 1);
        // Every change above was signalled row by row; none needed a reset.
        QCOMPARE(reset.count(), 0);
    }

    void movesAreSignalledAsRowMoves()
    {
        ModelFixture f;
        // CollectingReporter keeps the messages it is given so the test can count them.
        CollectingReporter reporter;
        QSignalSpy moved(&f.model, &GroupTreeModel::rowsMoved);
        QSignalSpy reset(&f.model, &GroupTreeModel::modelReset);
        // A persistent index taken before the move must follow the node to its new place.
        const QPersistentModelIndex mail = f.index("Mail");

        // moveNode returns the moved node. Mail leaves row 0 of Internet and arrives at row 1 of
        // Savings, after My Bank. In rowsMoved, argument 3 is the destination parent and argument
        // 4 is the destination row.
        QCOMPARE(f.model.moveNode(f.node("Mail"), f.node("Savings")), f.node("Mail"));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(0).value<QModelIndex>(), f.index("Internet"));
        QCOMPARE(moved.at(0).at(1).toInt(), 0);
        QCOMPARE(moved.at(0).at(3).value<QModelIndex>(), f.index("Savings"));
        QCOMPARE(moved.at(0).at(4).toInt(), 1);
        QCOMPARE(QModelIndex(mail), f.index("Mail"));  // views keep following the moved node
        QCOMPARE(rowTexts(f.model, f.index("Mail")), QStringList{"Webmail"});

        // RootMarker names the top level, so Mail goes to the end of the top-level rows.
        QCOMPARE(f.model.moveToGroup(f.node("Mail"), GroupTree::RootMarker, reporter), GroupTree::MoveResult::Moved);
        QCOMPARE(moved.count(), 2);
        QCOMPARE(rowTexts(f.model), QStringList({"Internet", "Banking", "Top Level App", "Mail"}));

        // Refused moves: onto an application, below itself, to an unknown group.
        QCOMPARE(f.model.moveNode(f.node("Forum"), f.node("Top Level App")), nullptr);
        QCOMPARE(f.model.moveNode(f.node("Banking"), f.node("Savings")), nullptr);
        QCOMPARE(f.model.moveToGroup(f.node("Forum"), "Nowhere", reporter), GroupTree::MoveResult::TargetNotFound);
        // Naming a group's own name as its target gives Unchanged.
        QCOMPARE(f.model.moveToGroup(f.node("Banking"), "Banking", reporter), GroupTree::MoveResult::Unchanged);
        QCOMPARE(moved.count(), 2);
        // moveNode takes no reporter, so only the moveToGroup calls could report, and exactly one
        // of them did.
        QCOMPARE(reporter.reports.size(), std::size_t(1));

        // The last child to the end of its own parent: in place, nothing to announce.
        QCOMPARE(f.model.moveNode(f.node("Mail"), nullptr), f.node("Mail"));
        // A node already last under its parent stays in place, so no move is signalled.
        QCOMPARE(moved.count(), 2);
        QCOMPARE(rowTexts(f.model), QStringList({"Internet", "Banking", "Top Level App", "Mail"}));
        QCOMPARE(reset.count(), 0);
    }

    void changesOfManyPlacesReset()
    {
        ModelFixture f;
        CollectingReporter reporter;
        QSignalSpy reset(&f.model, &GroupTreeModel::modelReset);

        // Deleting a group moves its applications up to the group's parent. My Bank ends up
        // directly under Banking, and Accounts goes away together with its nested group Savings.
        QVERIFY(f.model.deleteNode(f.node("Accounts"), reporter));
        QCOMPARE(rowTexts(f.model, f.index("Banking")), QStringList{"My Bank"});
        QCOMPARE(reset.count(), 1);
        // Forum is an application, so the delete is refused.
        QVERIFY(!f.model.deleteNode(f.node("Forum"), reporter));  // refused: no reset
        QCOMPARE(reset.count(), 1);

        // The new group takes Forum's place and holds Forum.
        QVERIFY(f.model.wrapInNewGroup(f.node("Forum")));
        QCOMPARE(rowTexts(f.model, f.index("Internet")), QStringList({"Mail", "New Group"}));
        QCOMPARE(reset.count(), 2);
        QCOMPARE(f.model.wrapInNewGroup(f.node("Mail")), nullptr);  // a group: nothing
        QCOMPARE(reset.count(), 2);

        // A change made straight on the tree is signalled as one reset around the lambda.
        f.model.changeDirectly([&] { f.tree.removeApplication("Top Level App"); });
        QCOMPARE(rowTexts(f.model), QStringList({"Internet", "Banking"}));
        QCOMPARE(reset.count(), 3);

        // readTreeText and clear each add one reset, bringing the count to 5.
        QCOMPARE(f.model.readTreeText("Solo<_IMAGE/>7<_TREE_TYPE/>1\r\n"), GroupTree::ReadResult::Ok);
        QCOMPARE(rowTexts(f.model), QStringList{"Solo"});
        f.model.clear();
        QCOMPARE(f.model.rowCount(), 0);
        QCOMPARE(reset.count(), 5);
    }

    void iconChangeIsSignalledAsData()
    {
        ModelFixture f;
        QSignalSpy changed(&f.model, &GroupTreeModel::dataChanged);
        f.model.setIconFromChooser(*f.node("Forum"), 5);
        // The chooser position is one more than the stored image number: position 5 is stored as
        // 4.
        QCOMPARE(f.node("Forum")->image, 4);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), f.index("Forum"));
    }
};

// QTEST_MAIN supplies main. The moc include provides the meta-object code for the class in this
// .cpp.
QTEST_MAIN(GroupTreeModelTest)
#include "GroupTreeModelTest.moc"
