/*
 * Tests GroupTree: how it is built with insert, its tab-indented text form in both directions,
 * lookup by name, and how groups are added, renamed, deleted, moved and wrapped, with the messages
 * each step reports. Most tests share the SampleTree fixture. They compare trees through shape, a
 * compact pre-order dump that does not depend on the text format being tested. Translation is done
 * by bracket, so every translated string can be seen in the result. A CollectingReporter keeps the
 * text, caption and icon of each message. Several tests write the edited tree and read it back to
 * check that both forms agree.
 */
#include "repository/GroupTree.h"
#include "repository/PasswordMap.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrova {
namespace {

using Kind = GroupTree::Kind;
using Node = GroupTree::Node;

// One line per node in pre-order: a dot per depth level, text, image, G(roup) or A(pplication).
std::string shape(const GroupTree& tree)
{
    std::string text;
    // forEach visits nodes in pre-order and gives each one's depth, with root-level nodes at 0. In
    // the sample tree, Books at depth 2 becomes the line "..Books 2 A".
    tree.forEach([&text](const Node& node, int depth) {
        text.append(static_cast<size_t>(depth), '.');
        text.append(node.text).append(" ").append(std::to_string(node.image));
        text.append(node.isApplication() ? " A\n" : " G\n");
    });
    return text;
}

// Passed wherever a translation function is taken, so a translated string shows up wrapped:
// "Error" comes out as "[Error]". Text outside the brackets was not translated.
std::string bracket(const std::string& english)
{
    return "[" + english + "]";
}

// Internet (32)
//   Mail (2, application)
//   Shops (1)
//     Books (2, application)
//     Music (7, application)
// Bank (51, application)
class SampleTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A null parent inserts at root level. insert appends each node as the last child, so
        // these calls give the pre-order in the diagram above. The stored pointers stay valid
        // because children are held through owning pointers.
        internet = &tree.insert(nullptr, "Internet", 32, Kind::Group);
        mail = &tree.insert(internet, "Mail", 2, Kind::Application);
        shops = &tree.insert(internet, "Shops", 1, Kind::Group);
        books = &tree.insert(shops, "Books", 2, Kind::Application);
        music = &tree.insert(shops, "Music", 7, Kind::Application);
        bank = &tree.insert(nullptr, "Bank", 51, Kind::Application);
    }

    GroupTree tree;
    // Collects messages from deleteNode and moveToGroup. Tests that expect silence check that it
    // stays empty.
    CollectingReporter reporter;
    Node* internet = nullptr;
    Node* mail = nullptr;
    Node* shops = nullptr;
    Node* books = nullptr;
    Node* music = nullptr;
    Node* bank = nullptr;
};

TEST_F(SampleTree, WritesOneLinePerNodeInPreOrderAndReadsItBack)
{
    // Each node is one line: a tab per depth, the text, the image after <_IMAGE/>, then 1 for a
    // group or 2 for an application after <_TREE_TYPE/>, ending in CRLF.
    const std::string text = tree.writeTreeText();
    EXPECT_EQ(text,
              "Internet<_IMAGE/>32<_TREE_TYPE/>1\r\n"
              "\tMail<_IMAGE/>2<_TREE_TYPE/>2\r\n"
              "\tShops<_IMAGE/>1<_TREE_TYPE/>1\r\n"
              "\t\tBooks<_IMAGE/>2<_TREE_TYPE/>2\r\n"
              "\t\tMusic<_IMAGE/>7<_TREE_TYPE/>2\r\n"
              "Bank<_IMAGE/>51<_TREE_TYPE/>2\r\n");

    GroupTree copy;
    // Reading the text and writing it again must give the same tree and the same bytes, so no
    // field is lost in either direction.
    ASSERT_EQ(copy.readTreeText(text), GroupTree::ReadResult::Ok);
    EXPECT_EQ(shape(copy), shape(tree));
    EXPECT_EQ(copy.writeTreeText(), text);
}

// what names the case for people reading it, text is the input, and shape is the expected dump of
// the tree that results.
struct ReadCase {
    const char* what;
    std::string text;
    std::string shape;
};

class TreeTextReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TreeTextReading, BuildsTheExpectedTree)
{
    GroupTree tree;
    // This node never appears in any expected shape, and the empty-text case expects an empty
    // tree, so readTreeText replaces whatever the tree held before.
    tree.insert(nullptr, "left over", 1, Kind::Group);
    EXPECT_EQ(tree.readTreeText(GetParam().text), GroupTree::ReadResult::Ok);
    EXPECT_EQ(shape(tree), GetParam().shape);
}

// what contains spaces, which are not allowed in a test name, so the cases are named case0, case1
// and so on by their index.
INSTANTIATE_TEST_SUITE_P(
    GroupTree, TreeTextReading,
    ::testing::Values(
        ReadCase{"first line indented sets the base depth",
                 "\t\tA<_IMAGE/>1<_TREE_TYPE/>1\n\t\t\tB<_IMAGE/>2<_TREE_TYPE/>2\n\t\tC<_IMAGE/>1<_TREE_TYPE/>1\n",
                 "A 1 G\n.B 2 A\nC 1 G\n"},
        ReadCase{"a jump from depth 0 to 3 nests under the previous node",
                 "A<_IMAGE/>1<_TREE_TYPE/>1\n\t\t\tB<_IMAGE/>1<_TREE_TYPE/>1\n", "A 1 G\n.B 1 G\n"},
        ReadCase{"a shallower line goes under the matching ancestor",
                 "A<_IMAGE/>1<_TREE_TYPE/>1\n\tB<_IMAGE/>1<_TREE_TYPE/>1\n\t\tC<_IMAGE/>2<_TREE_TYPE/>2\n"
                 "\tD<_IMAGE/>1<_TREE_TYPE/>1\nE<_IMAGE/>1<_TREE_TYPE/>1\n",
                 "A 1 G\n.B 1 G\n..C 2 A\n.D 1 G\nE 1 G\n"},
        ReadCase{"a line shallower than the first goes to the root",
                 "\tA<_IMAGE/>1<_TREE_TYPE/>1\n\t\tB<_IMAGE/>1<_TREE_TYPE/>1\nC<_IMAGE/>1<_TREE_TYPE/>1\n",
                 "A 1 G\n.B 1 G\nC 1 G\n"},
        ReadCase{"an empty kind falls back to the image number",
                 "Mail<_IMAGE/>2<_TREE_TYPE/>\nInternet<_IMAGE/>32<_TREE_TYPE/>\n", "Mail 2 A\nInternet 32 G\n"},
        ReadCase{"a missing kind tag falls back to the image number",
                 "Mail<_IMAGE/>2\r\nShop<_IMAGE/>4\r\n", "Mail 2 A\nShop 4 G\n"},
        ReadCase{"numbers follow the atoi rule", "X<_IMAGE/> 12abc<_TREE_TYPE/>2junk\nY<_IMAGE/>z<_TREE_TYPE/>7\n",
                 "X 12 A\nY 0 G\n"},
        ReadCase{"reading stops at the first empty line",
                 "A<_IMAGE/>1<_TREE_TYPE/>1\r\n\r\nB<_IMAGE/>1<_TREE_TYPE/>1\r\n", "A 1 G\n"},
        ReadCase{"the last line needs no line end", "A<_IMAGE/>1<_TREE_TYPE/>1\r\n\tB<_IMAGE/>5<_TREE_TYPE/>2",
                 "A 1 G\n.B 5 A\n"},
        ReadCase{"the text is what precedes the first image tag", "A<_IMAGE/>B<_IMAGE/>3<_TREE_TYPE/>1\n",
                 "A 0 G\n"},
        ReadCase{"an empty text gives an empty tree", "", ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Reading stops at the first line that has no <_IMAGE/>. Nodes read before that line are kept, and
// C after it is never reached. The message is reported once, with its text and caption translated.
TEST(GroupTreeReading, LineWithoutImageFieldStopsAndReportsKeepingWhatWasRead)
{
    const std::string text = "A<_IMAGE/>1<_TREE_TYPE/>1\r\n\tB<_IMAGE/>2<_TREE_TYPE/>2\r\n\tbroken line\r\n"
                             "C<_IMAGE/>1<_TREE_TYPE/>1\r\n";
    GroupTree tree;
    CollectingReporter reporter;
    EXPECT_EQ(tree.readTreeText(text, &reporter, bracket), GroupTree::ReadResult::ImageFieldMissing);
    EXPECT_EQ(shape(tree), "A 1 G\n.B 2 A\n");
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].text, "[Tree Serialize error, Image field not found]");
    EXPECT_EQ(reporter.reports[0].caption, "[Error]");
    EXPECT_EQ(reporter.reports[0].icon, MessageIcon::Error);

    // Without a reporter the result alone tells the caller.
    EXPECT_EQ(tree.readTreeText(text), GroupTree::ReadResult::ImageFieldMissing);
    EXPECT_EQ(shape(tree), "A 1 G\n.B 2 A\n");
}

// The old control wrote and read its text through an 81920-byte buffer, so larger trees lost
// their last nodes. Trees of any size must survive whole, also inside a saved repository.
TEST(GroupTreeSize, TreeFarLargerThanTheOldBufferSurvivesWholeInARepositoryFile)
{
    GroupTree tree;
    // 100 root groups, each holding one subgroup with 40 applications, gives 4200 nodes. The text
    // is checked to be more than twice the 81920 bytes.
    for (int g = 0; g < 100; ++g) {
        Node& group = tree.insert(nullptr, "Group number " + std::to_string(g), g % 60, Kind::Group);
        Node& sub = tree.insert(&group, "Subgroup " + std::to_string(g), 1, Kind::Group);
        for (int a = 0; a < 40; ++a)
            tree.insert(&sub, "Application " + std::to_string(g) + "-" + std::to_string(a), 2, Kind::Application);
    }
    const std::string text = tree.writeTreeText();
    ASSERT_GT(text.size(), 2u * 81920u);

    test::TempDir dir;
    // The text makes a round trip through an AES-encrypted repository file. load and records both
    // need the passphrase before treeText can be read.
    PasswordMap saved(dir.file("big.kvf"), Cipher::Aes);
    saved.setPassphrase("secret");
    saved.setTreeText(text);
    ASSERT_TRUE(saved.save());
    PasswordMap loaded(dir.file("big.kvf"), Cipher::Aes);
    ASSERT_TRUE(loaded.load("secret").records("secret"));

    GroupTree copy;
    ASSERT_EQ(copy.readTreeText(loaded.treeText()), GroupTree::ReadResult::Ok);
    EXPECT_EQ(shape(copy), shape(tree));
    // Application 99-39 is the last node inserted, so finding it under its own subgroup shows that
    // the end of the text was kept.
    ASSERT_NE(copy.findByName("Application 99-39"), nullptr);
    EXPECT_EQ(copy.findByName("Application 99-39")->parent->text, "Subgroup 99");
}

TEST(GroupTreeDefault, SevenTranslatedRootGroupsWithLfLinesAndEmptyKind)
{
    // The default text uses LF line ends and an empty kind. Every kind therefore comes from the
    // image number, and all seven come out as groups.
    const std::string text = GroupTree::defaultTreeText(bracket);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "[Internet]<_IMAGE/>32<_TREE_TYPE/>\n");
    GroupTree tree;
    ASSERT_EQ(tree.readTreeText(text), GroupTree::ReadResult::Ok);
    EXPECT_EQ(shape(tree), "[Internet] 32 G\n[Email] 3 G\n[Network] 47 G\n[Credit Cards] 49 G\n"
                           "[Remote Banking] 51 G\n[Instant Messengers] 53 G\n[Personal] 22 G\n");
}

TEST_F(SampleTree, FindsFirstNodeInPreOrderAndRemovesOnlyApplications)
{
    // Adds an application named like the root group Internet. It comes later in pre-order, so
    // findByName still returns the group.
    tree.insert(shops, "Internet", 2, Kind::Application);
    EXPECT_EQ(tree.findByName("Internet"), internet);
    EXPECT_EQ(tree.findByName("Music"), music);
    EXPECT_EQ(tree.findByName("nothing"), nullptr);

    // removeApplication passes over groups with the name and removes the first application that
    // has it. A group name alone, such as Shops, gives false, and a second removal of Books finds
    // nothing.
    EXPECT_TRUE(tree.removeApplication("Internet"));  // the application, not the group
    EXPECT_FALSE(tree.removeApplication("Shops"));
    EXPECT_TRUE(tree.removeApplication("Books"));
    EXPECT_FALSE(tree.removeApplication("Books"));
    EXPECT_EQ(shape(tree), "Internet 32 G\n.Mail 2 A\n.Shops 1 G\n..Music 7 A\nBank 51 A\n");
}

TEST_F(SampleTree, AddsChildAndSiblingGroupsAsLastChildWithTranslatedName)
{
    // Adds the new group as the last child of the selected group, with the translated name and the
    // image NewGroupImage, which shape shows as 1.
    Node* child = tree.addChildGroup(shops, bracket);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent, shops);
    EXPECT_EQ(shops->children.back().get(), child);
    EXPECT_EQ(child->text, "[New Group]");
    EXPECT_EQ(child->image, GroupTree::NewGroupImage);
    EXPECT_FALSE(child->isApplication());

    // A sibling goes to the end of the selected node's parent, here Internet.
    Node* sibling = tree.addSiblingGroup(shops, bracket);
    ASSERT_NE(sibling, nullptr);
    EXPECT_EQ(sibling->parent, internet);
    EXPECT_EQ(internet->children.back().get(), sibling);

    // Without a selection, or beside a root-level group, the new group goes to the root.
    EXPECT_EQ(tree.addChildGroup(nullptr)->text, "New Group");
    EXPECT_EQ(tree.addSiblingGroup(internet)->parent, nullptr);
    EXPECT_EQ(shape(tree), "Internet 32 G\n.Mail 2 A\n.Shops 1 G\n..Books 2 A\n..Music 7 A\n..[New Group] 1 G\n"
                           ".[New Group] 1 G\nBank 51 A\nNew Group 1 G\nNew Group 1 G\n");
}

TEST_F(SampleTree, AddingAGroupFromAnApplicationDoesNothing)
{
    const std::string before = shape(tree);
    // An application cannot hold or stand beside a new group, so both calls return null and change
    // nothing.
    EXPECT_EQ(tree.addChildGroup(mail), nullptr);
    EXPECT_EQ(tree.addSiblingGroup(bank), nullptr);
    EXPECT_EQ(shape(tree), before);
}

TEST_F(SampleTree, RenameAndChosenIconAreWrittenOut)
{
    // rename and setIconFromChooser work on the node alone and need no tree.
    GroupTree::rename(*shops, "Stores");
    // The chooser number is one above the stored image: 5 is stored as 4, and 1 is stored as 0, as
    // the written Bank line shows.
    GroupTree::setIconFromChooser(*shops, 5);
    EXPECT_EQ(shops->image, 4);
    GroupTree::setIconFromChooser(*bank, 1);
    EXPECT_NE(tree.writeTreeText().find("\tStores<_IMAGE/>4<_TREE_TYPE/>1\r\n"), std::string::npos);
    EXPECT_NE(tree.writeTreeText().find("Bank<_IMAGE/>0<_TREE_TYPE/>2\r\n"), std::string::npos);
    EXPECT_EQ(GroupTree::MaxLabelLength, 20u);
}

TEST_F(SampleTree, DeletingAGroupKeepsEveryApplicationBelowItUnderItsParent)
{
    // An empty nested group is added so the test also covers a group with no application below it.
    // It disappears along with Internet.
    tree.insert(shops, "Empty", 1, Kind::Group);
    // Internet's groups are all removed. Its applications Mail, Books and Music move to its
    // parent, the root, in pre-order after Bank. Nothing is reported.
    EXPECT_TRUE(tree.deleteNode(internet, reporter));
    EXPECT_EQ(shape(tree), "Bank 51 A\nMail 2 A\nBooks 2 A\nMusic 7 A\n");
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(SampleTree, DeletingANestedGroupMovesItsApplicationsOneLevelUp)
{
    // The applications under Deeper go to Shops' parent Internet, not to the next group up from
    // where they were. They follow Books and Music in pre-order.
    Node* deeper = &tree.insert(shops, "Deeper", 1, Kind::Group);
    tree.insert(deeper, "Games", 9, Kind::Application);
    EXPECT_TRUE(tree.deleteNode(shops, reporter));
    EXPECT_EQ(shape(tree), "Internet 32 G\n.Mail 2 A\n.Books 2 A\n.Music 7 A\n.Games 9 A\nBank 51 A\n");
}

TEST_F(SampleTree, DeletingAnApplicationIsRefusedWithAMessage)
{
    const std::string before = shape(tree);
    // Deleting an application is refused and reported once. A null node returns false with no
    // further message, so the count stays at 1.
    EXPECT_FALSE(tree.deleteNode(mail, reporter, bracket));
    EXPECT_EQ(shape(tree), before);
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].text, "[Delete applications from main window.]");
    EXPECT_EQ(reporter.reports[0].caption, "[Error]");
    EXPECT_EQ(reporter.reports[0].icon, MessageIcon::Error);

    EXPECT_FALSE(tree.deleteNode(nullptr, reporter));
    EXPECT_EQ(reporter.reports.size(), 1u);
}

TEST(GroupTreeDelete, QuestionNamesTheGroupAndTranslatesItsParts)
{
    EXPECT_EQ(GroupTree::deleteGroupQuestion("Shops"), "Do you want really to delete 'Shops' group?");
    // Only the fixed parts of the question are translated, and the group name is put between them
    // unchanged.
    EXPECT_EQ(GroupTree::deleteGroupQuestion("Shops", bracket), "[Do you want really to delete ']Shops[' group?]");
}

TEST_F(SampleTree, MovingToANamedGroupTakesTheWholeSubtreeInOrder)
{
    Node* archive = &tree.insert(nullptr, "Archive", 1, Kind::Group);
    tree.insert(archive, "Old", 2, Kind::Application);

    // The target is found by name. The node moves with its whole subtree and becomes the target's
    // last child, after Old.
    EXPECT_EQ(tree.moveToGroup(shops, "Archive", reporter), GroupTree::MoveResult::Moved);
    EXPECT_EQ(shops->parent, archive);
    EXPECT_EQ(shape(tree), "Internet 32 G\n.Mail 2 A\nBank 51 A\nArchive 1 G\n.Old 2 A\n.Shops 1 G\n"
                           "..Books 2 A\n..Music 7 A\n");

    // RootMarker stands for the root level. The node is added as the last root child.
    EXPECT_EQ(tree.moveToGroup(books, GroupTree::RootMarker, reporter), GroupTree::MoveResult::Moved);
    EXPECT_EQ(books->parent, nullptr);
    EXPECT_EQ(tree.root().children.back().get(), books);
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(SampleTree, MovingIntoItselfOrItsOwnSubgroupDoesNothing)
{
    const std::string before = shape(tree);
    // A group cannot move into itself or one of its own descendants. Both cases return Unchanged
    // and report nothing.
    EXPECT_EQ(tree.moveToGroup(internet, "Shops", reporter), GroupTree::MoveResult::Unchanged);
    EXPECT_EQ(tree.moveToGroup(shops, "Shops", reporter), GroupTree::MoveResult::Unchanged);
    EXPECT_EQ(shape(tree), before);
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(SampleTree, MovingToAMissingGroupOrAnApplicationReportsGroupNotFound)
{
    // The first node of a name decides: here an application precedes the group "Bank".
    tree.insert(nullptr, "Bank", 1, Kind::Group);
    const std::string before = shape(tree);
    struct Attempt {
        Node* node;
        const char* target;
    };
    for (const Attempt& attempt : {Attempt{mail, "Nowhere"}, Attempt{mail, "Bank"}, Attempt{mail, "Books"},
                                   Attempt{nullptr, "Shops"}}) {
        // A new reporter for each attempt lets each one be checked for exactly one message. A null
        // node is reported the same way as a missing target.
        CollectingReporter messages;
        EXPECT_EQ(tree.moveToGroup(attempt.node, attempt.target, messages, bracket),
                  GroupTree::MoveResult::TargetNotFound)
            << attempt.target;
        ASSERT_EQ(messages.reports.size(), 1u);
        EXPECT_EQ(messages.reports[0].text, "[Group item not found.]");
        EXPECT_EQ(messages.reports[0].caption, "[Error]");
    }
    EXPECT_EQ(shape(tree), before);
}

TEST_F(SampleTree, DragAndDropRule)
{
    struct Case {
        Node* node;
        Node* target;
        bool allowed;
    };
    // A null target or the root means root level. A target is refused if it is the node itself,
    // one of its descendants, or an application. A null node is always refused.
    const std::vector<Case> cases{
        {shops, nullptr, true},      {shops, &tree.root(), true}, {books, internet, true},
        {mail, shops, true},         {shops, internet, true},     {shops, shops, false},
        {internet, shops, false},    {internet, internet, false}, {books, music, false},
        {internet, bank, false},     {nullptr, internet, false},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(tree.canMove(cases[i].node, cases[i].target), cases[i].allowed) << "case " << i;

    // moveNode follows canMove. When the move is refused it returns null and leaves the tree as it
    // was. When it succeeds it returns the moved node, and here Shops goes to the end of the root.
    EXPECT_EQ(tree.moveNode(internet, shops), nullptr);
    EXPECT_EQ(tree.moveNode(books, bank), nullptr);
    EXPECT_EQ(tree.moveNode(shops, nullptr), shops);
    EXPECT_EQ(shape(tree), "Internet 32 G\n.Mail 2 A\nBank 51 A\nShops 1 G\n.Books 2 A\n.Music 7 A\n");
}

TEST_F(SampleTree, WrappingAnApplicationPutsItAloneInANewGroupUnderItsParent)
{
    // The new group is added as the last child of the application's old parent, not in its old
    // position, and the application is its only child. The call returns the application.
    EXPECT_EQ(tree.wrapInNewGroup(books, bracket), books);
    EXPECT_EQ(books->parent->text, "[New Group]");
    EXPECT_EQ(books->parent->parent, shops);
    EXPECT_EQ(tree.wrapInNewGroup(bank), bank);
    EXPECT_EQ(shape(tree), "Internet 32 G\n.Mail 2 A\n.Shops 1 G\n..Music 7 A\n..[New Group] 1 G\n...Books 2 A\n"
                           "New Group 1 G\n.Bank 51 A\n");
    // Only applications can be wrapped. For a group the call returns null.
    EXPECT_EQ(tree.wrapInNewGroup(shops), nullptr);
}

TEST_F(SampleTree, EditedTreeSurvivesItsTextForm)
{
    // The steps depend on each other. The new group named "New Group" is the target of the move,
    // and deleting Shops then moves Books and Music up to Internet after that group.
    tree.addChildGroup(internet);
    tree.moveToGroup(bank, "New Group", reporter);
    tree.deleteNode(shops, reporter);
    GroupTree copy;
    ASSERT_EQ(copy.readTreeText(tree.writeTreeText()), GroupTree::ReadResult::Ok);
    EXPECT_EQ(shape(copy), "Internet 32 G\n.Mail 2 A\n.New Group 1 G\n..Bank 51 A\n.Books 2 A\n.Music 7 A\n");
}

}  // namespace
}  // namespace kestrova
