// The merge of two versions of one repository: the three-way merge against the content both
// started from, and the fold of another copy without one.
#include "repository/RepositoryMerge.h"
#include "support/LocalTime.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using kestrova::GroupTree;
using kestrova::MergeReport;
using kestrova::PasswordMap;

namespace {

// Fixed time for every merge below; the date in each expected conflict name follows from it.
const std::time_t Now = kestrova::test::localTime(2026, 12, 13, 12, 0, 0);

// A repository in a few words. Applications: "Name=password, ..." (the other values fixed).
// Favourites: "Name, ...". Tree: its nodes in pre-order, each as the path of groups above it and
// its own text joined by '>', a group with a trailing '>': "Email>, Email>Mail, Bank".
struct Side {
    std::string applications;
    std::string favourites;
    std::string tree;

    // Compares the three texts, so sideOf must give the same order and ", " spacing as the cases
    // are written in.
    bool operator==(const Side&) const = default;
};

// Lets gtest print a Side when an expectation fails.
std::ostream& operator<<(std::ostream& out, const Side& side)
{
    return out << "{" << side.applications << " | " << side.favourites << " | " << side.tree << "}";
}

// Splits and trims spaces; empty parts are dropped except for '>', where a trailing empty part
// marks a group: "Email>" gives Email and an empty part, "Email>Mail" gives Email and Mail.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound is <= so that a separator at the very end still yields its empty last part.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        std::string part = text.substr(start, end - start);
        part.erase(0, part.find_first_not_of(' '));
        part.erase(part.find_last_not_of(' ') + 1);
        if (!part.empty() || separator == '>')
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// Puts the separator only between parts, so a single part comes back unchanged and no parts give
// an empty text.
std::string join(const std::vector<std::string>& parts, const std::string& separator = ", ")
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

// Builds a tree from the description; items must come in pre-order, since each path's groups are
// looked up among the nodes already inserted.
GroupTree treeOf(const std::string& description)
{
    GroupTree tree;
    for (const std::string& item : split(description, ',')) {
        std::vector<std::string> path = split(item, '>');
        const bool group = path.back().empty();
        if (group)
            path.pop_back();
        GroupTree::Node* parent = &tree.root();
        // Each ancestor is the first non-application child with that text; a missing one fails the
        // test and the node goes under the last group found.
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            GroupTree::Node* next = nullptr;
            for (const auto& child : parent->children)
                if (!next && !child->isApplication() && child->text == path[i])
                    next = child.get();
            EXPECT_NE(next, nullptr) << "no group " << path[i] << " above " << item;
            parent = next ? next : parent;
        }
        tree.insert(parent, path.back(), group ? 1 : 2, group ? GroupTree::Kind::Group : GroupTree::Kind::Application);
    }
    return tree;
}

// Every application gets the user "user" and the password after '=', with its other four values
// empty; the passphrase is fixed to "p".
PasswordMap repositoryOf(const Side& side)
{
    PasswordMap repository;
    repository.setPassphrase("p");
    for (const std::string& item : split(side.applications, ',')) {
        const size_t equals = item.find('=');
        repository.addApplication(item.substr(0, equals), {"user", item.substr(equals + 1), "", "", "", ""});
    }
    repository.setFavourites(split(side.favourites, ','));
    // The tree goes in as text, as a loaded repository holds it.
    repository.setTreeText(treeOf(side.tree).writeTreeText());
    return repository;
}

// Reads the repository back into a Side: applications in the order names() gives, favourites as
// stored, and each tree node as its path, built by prepending every ancestor's text with '>'.
Side sideOf(const PasswordMap& repository)
{
    std::vector<std::string> applications, tree;
    for (const std::string& name : repository.names())
        applications.push_back(name + "=" + repository.getApplication(name).password);
    repository.groupTree().forEach([&tree](const GroupTree::Node& node, int) {
        std::string path = node.text + (node.isApplication() ? "" : ">");
        for (const GroupTree::Node* above = node.parent; above; above = above->parent)
            path = above->text + ">" + path;
        tree.push_back(path);
    });
    return {join(applications), join(repository.favourites()), join(tree)};
}

// "added A, B; changed C; removed D; conflicts E; favourites; tree", the empty parts left out.
std::string describe(const MergeReport& report)
{
    std::vector<std::string> parts;
    // The lists come in a fixed order, added, changed, removed, conflicts, each only when not
    // empty.
    for (const auto& [label, names] : {std::pair{"added ", &report.added}, std::pair{"changed ", &report.changed},
                                       std::pair{"removed ", &report.removed}, std::pair{"conflicts ", &report.conflicts}})
        if (!names->empty())
            parts.push_back(label + join(*names));
    if (report.favouritesChanged)
        parts.push_back("favourites");
    if (report.treeChanged)
        parts.push_back("tree");
    return join(parts, "; ");
}

// Mail is a favourite and sits in group Email, and Bank is at the top level; every case without a
// base of its own starts from this.
const Side Base{"Bank=b, Mail=m", "Mail", "Email>, Email>Mail, Bank"};

// merged is what mine must hold after the merge, and report is the text describe must give; a
// sixth value replaces the base.
struct MergeCase {
    std::string what;
    Side mine;
    Side theirs;
    Side merged;
    std::string report;
    Side base = Base;
};

}  // namespace

TEST(RepositoryMerge, ThreeWayRules)
{
    // The cases pin the rules. A change on one side wins over the base, even over the other side's
    // deletion. Values that differ on both sides keep mine under the name and theirs under a
    // conflict name placed after it in the tree, with " 2" added when that name is taken. No copy
    // is made when mine already holds theirs' value under a conflict name. In the favourites case
    // mine adds Bank, and theirs drops Mail and adds Club, giving Bank, Shop, Club. Where both
    // sides move one node, mine's place wins.
    const std::vector<MergeCase> cases{
        {"nothing changed", Base, Base, Base, ""},

        // Applications
        {"added by theirs", Base,
         {"Bank=b, Mail=m, Shop=s", "Mail, Shop", "Email>, Email>Mail, Bank, Shop"},
         {"Bank=b, Mail=m, Shop=s", "Mail, Shop", "Email>, Email>Mail, Bank, Shop"}, "added Shop; favourites; tree"},
        {"added by mine", {"Bank=b, Mail=m, Shop=s", "Mail", "Email>, Email>Mail, Email>Shop, Bank"}, Base,
         {"Bank=b, Mail=m, Shop=s", "Mail", "Email>, Email>Mail, Email>Shop, Bank"}, ""},
        {"added alike on both sides, placed differently: mine's place",
         {"Bank=b, Mail=m, Shop=s", "Mail", "Email>, Email>Mail, Email>Shop, Bank"},
         {"Bank=b, Mail=m, Shop=s", "Mail, Shop", "Email>, Email>Mail, Bank, Shop"},
         {"Bank=b, Mail=m, Shop=s", "Mail, Shop", "Email>, Email>Mail, Email>Shop, Bank"}, "favourites"},
        {"added differently on both sides: a conflict pair, side by side",
         {"Bank=b, Mail=m, Shop=mine", "Mail", "Email>, Email>Mail, Shop, Bank"},
         {"Bank=b, Mail=m, Shop=theirs", "Mail", "Email>, Email>Mail, Bank, Shop"},
         {"Bank=b, Mail=m, Shop=mine, Shop (conflict 13/12/2026)=theirs", "Mail",
          "Email>, Email>Mail, Shop, Shop (conflict 13/12/2026), Bank"},
         "conflicts Shop (conflict 13/12/2026); tree"},
        {"added by mine, deleted by theirs", {"Bank=b, Mail=m, Shop=s", "Mail", "Email>, Email>Mail, Bank, Shop"},
         {"Mail=m", "Mail", "Email>, Email>Mail"}, {"Mail=m, Shop=s", "Mail", "Email>, Email>Mail, Shop"},
         "removed Bank; tree"},
        {"changed by theirs", Base, {"Bank=b, Mail=new", "Mail", "Email>, Email>Mail, Bank"},
         {"Bank=b, Mail=new", "Mail", "Email>, Email>Mail, Bank"}, "changed Mail"},
        {"changed alike on both sides", {"Bank=b, Mail=new", "Mail", "Email>, Email>Mail, Bank"},
         {"Bank=b, Mail=new", "Mail", "Email>, Email>Mail, Bank"}, {"Bank=b, Mail=new", "Mail", "Email>, Email>Mail, Bank"},
         ""},
        {"changed differently on both sides: the copy beside the original, not a favourite",
         {"Bank=b, Mail=mine", "Mail", "Email>, Email>Mail, Bank"},
         {"Bank=b, Mail=theirs", "Mail", "Email>, Email>Mail, Bank"},
         {"Bank=b, Mail=mine, Mail (conflict 13/12/2026)=theirs", "Mail",
          "Email>, Email>Mail, Email>Mail (conflict 13/12/2026), Bank"},
         "conflicts Mail (conflict 13/12/2026); tree"},
        {"a second conflict of the day gets a number",
         {"Bank=b, Mail=mine, Mail (conflict 13/12/2026)=old", "Mail", "Email>, Email>Mail, Bank"},
         {"Bank=b, Mail=theirs, Mail (conflict 13/12/2026)=old", "Mail", "Email>, Email>Mail, Bank"},
         {"Bank=b, Mail=mine, Mail (conflict 13/12/2026 2)=theirs, Mail (conflict 13/12/2026)=old", "Mail",
          "Email>, Email>Mail, Email>Mail (conflict 13/12/2026 2), Bank"},
         "conflicts Mail (conflict 13/12/2026 2); tree",
         {"Bank=b, Mail=m, Mail (conflict 13/12/2026)=old", "Mail", "Email>, Email>Mail, Bank"}},
        {"a conflict met before makes no second copy",
         {"Bank=b, Mail=mine, Mail (conflict 01/02/2026)=theirs", "Mail", "Email>, Email>Mail, Bank"},
         {"Bank=b, Mail=theirs", "Mail", "Email>, Email>Mail, Bank"},
         {"Bank=b, Mail=mine, Mail (conflict 01/02/2026)=theirs", "Mail", "Email>, Email>Mail, Bank"}, ""},
        {"changed by mine, deleted by theirs: mine stays with its favourite and node",
         {"Bank=b, Mail=mine", "Mail", "Email>, Email>Mail, Bank"}, {"Bank=b", "", "Email>, Bank"},
         {"Bank=b, Mail=mine", "Mail", "Email>, Email>Mail, Bank"}, ""},
        {"deleted by mine, changed by theirs: theirs comes back", {"Bank=b", "", "Email>, Bank"},
         {"Bank=b, Mail=theirs", "Mail", "Email>, Email>Mail, Bank"},
         {"Bank=b, Mail=theirs", "Mail", "Email>, Email>Mail, Bank"}, "added Mail; favourites; tree"},
        {"deleted by theirs", Base, {"Bank=b", "", "Email>, Bank"}, {"Bank=b", "", "Email>, Bank"},
         "removed Mail; favourites; tree"},
        {"deleted on both sides", {"Bank=b", "", "Email>, Bank"}, {"Bank=b", "", "Email>, Bank"},
         {"Bank=b", "", "Email>, Bank"}, ""},

        // Favourites
        {"favourites changed on both sides", {"Bank=b, Mail=m, Shop=s", "Bank, Mail, Shop", "Bank, Mail, Shop"},
         {"Bank=b, Mail=m, Shop=s, Club=c", "Shop, Bank, Club", "Bank, Mail, Shop, Club"},
         {"Bank=b, Club=c, Mail=m, Shop=s", "Bank, Shop, Club", "Bank, Mail, Shop, Club"},
         "added Club; favourites; tree",
         {"Bank=b, Mail=m, Shop=s", "Mail, Shop", "Bank, Mail, Shop"}},

        // Tree
        {"theirs moves an application, mine adds a group", {"Bank=b, Mail=m", "Mail", "Email>, Email>Mail, Bank, Work>"},
         {"Bank=b, Mail=m", "Mail", "Email>, Email>Mail, Email>Bank"},
         {"Bank=b, Mail=m", "Mail", "Email>, Email>Mail, Email>Bank, Work>"}, "tree"},
        {"both move different applications", {"Bank=b, Mail=m", "Mail", "Email>, Bank, Mail"},
         {"Bank=b, Mail=m", "Mail", "Email>, Email>Mail, Email>Bank"},
         {"Bank=b, Mail=m", "Mail", "Email>, Email>Bank, Mail"}, "tree"},
        {"both move one application to different groups: mine's move",
         {"Bank=b, Mail=m", "Mail", "Email>, Email>Mail, Email>Bank, Work>"},
         {"Bank=b, Mail=m", "Mail", "Email>, Email>Mail, Work>, Work>Bank"},
         {"Bank=b, Mail=m", "Mail", "Email>, Email>Mail, Email>Bank, Work>"}, "",
         {"Bank=b, Mail=m", "Mail", "Email>, Email>Mail, Bank, Work>"}},
        {"groups added on both sides", {"Bank=b, Mail=m", "Mail", "Email>, Email>Mail, Bank, Work>"},
         {"Bank=b, Mail=m", "Mail", "Email>, Email>Mail, Email>Old>, Bank, Games>, Work>"},
         {"Bank=b, Mail=m", "Mail", "Email>, Email>Mail, Email>Old>, Bank, Work>, Games>"}, "tree"},
        {"theirs adds an application in a group of its own", {"Bank=b, Mail=m", "Mail", "Email>, Email>Mail, Bank, Work>"},
         {"Bank=b, Mail=m, Steam=s", "Mail", "Email>, Email>Mail, Bank, Games>, Games>Steam"},
         {"Bank=b, Mail=m, Steam=s", "Mail", "Email>, Email>Mail, Bank, Work>, Games>, Games>Steam"},
         "added Steam; tree"},
        {"theirs adds an application to a group mine deleted: top level", {"Bank=b, Mail=m", "Mail", "Email>, Email>Mail, Bank"},
         {"Bank=b, Mail=m, Steam=s", "Mail", "Email>, Email>Mail, Bank, Games>, Games>Steam"},
         {"Bank=b, Mail=m, Steam=s", "Mail", "Email>, Email>Mail, Bank, Steam"}, "added Steam; tree",
         {"Bank=b, Mail=m", "Mail", "Email>, Email>Mail, Bank, Games>"}},
        {"theirs deletes a group, mine adds one", {"Bank=b, Mail=m", "Mail", "Email>, Email>Mail, Bank, Work>"},
         {"Bank=b, Mail=m", "Mail", "Bank, Mail"}, {"Bank=b, Mail=m", "Mail", "Bank, Work>, Mail"}, "tree"},
        {"theirs deletes a group mine put an application in",
         {"Bank=b, Mail=m, Shop=s", "Mail", "Email>, Email>Mail, Email>Shop, Bank"},
         {"Bank=b, Mail=m", "Mail", "Bank, Mail"},
         {"Bank=b, Mail=m, Shop=s", "Mail", "Email>, Email>Shop, Bank, Mail"}, "tree"},
    };
    // A fresh mine for each case, since the merge changes it in place; the report lists what the
    // merge did to mine, so changes only mine made report nothing.
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        PasswordMap mine = repositoryOf(c.mine);
        // Tree rules seen in the cases: an application theirs adds in a group mine deleted lands
        // at the top level, and a group theirs deletes stays while mine has put an application in
        // it, with theirs' other moves still applied.
        const MergeReport report = kestrova::mergeThreeWay(repositoryOf(c.base), mine, repositoryOf(c.theirs), Now);
        EXPECT_EQ(sideOf(mine), c.merged);
        EXPECT_EQ(describe(report), c.report);
        // empty() must agree with describe producing no parts, in every case.
        EXPECT_EQ(report.empty(), c.report.empty());
    }
}

// foldInto has no common base, so nothing counts as deleted. Applications only in the other copy
// arrive with their groups and favourites, and those only in mine stay. Differing values under one
// name make a conflict pair as in the three-way merge. Groups the other adds go after mine's, and
// an empty tree of mine takes the other's.
TEST(RepositoryMerge, FoldWithoutBaseAddsAndPairsButNeverDeletes)
{
    struct FoldCase {
        std::string what;
        Side mine;
        Side other;
        Side folded;
        std::string report;
    };
    const std::vector<FoldCase> cases{
        {"identical copies", Base, Base, Base, ""},
        {"an application only in the other copy comes with its group and favourite",
         {"Mail=m", "Mail", "Email>, Email>Mail"}, {"Mail=m, Steam=s", "Steam", "Games>, Games>Steam, Email>, Email>Mail"},
         {"Mail=m, Steam=s", "Mail, Steam", "Email>, Email>Mail, Games>, Games>Steam"}, "added Steam; favourites; tree"},
        {"different values under one name, applications only in mine stay", Base, {"Mail=other", "", "Mail"},
         {"Bank=b, Mail=m, Mail (conflict 13/12/2026)=other", "Mail",
          "Email>, Email>Mail, Email>Mail (conflict 13/12/2026), Bank"},
         "conflicts Mail (conflict 13/12/2026); tree"},
        {"mine without a tree takes the other's", {"Mail=m", "", ""}, {"Mail=m, Bank=b", "", "Email>, Email>Mail, Bank"},
         {"Bank=b, Mail=m", "", "Email>, Email>Mail, Bank"}, "added Bank; tree"},
    };
    for (const FoldCase& c : cases) {
        SCOPED_TRACE(c.what);
        PasswordMap mine = repositoryOf(c.mine);
        const MergeReport report = kestrova::foldInto(mine, repositoryOf(c.other), Now);
        EXPECT_EQ(sideOf(mine), c.folded);
        EXPECT_EQ(describe(report), c.report);
    }
}

// Theirs only changes Mail's password, and the tree text is the same on all sides. So mine's
// stored tree text must stay byte for byte, and mine's lock flag, passphrase and identifier must
// win over theirs' passphrase and fresh identifier.
TEST(RepositoryMerge, StoredTreeTextAndHeaderStayMineWhenOnlyValuesMerge)
{
    // LF line ends and no type field: a tree written anew would differ.
    const std::string looseTree = "Email<_IMAGE/>3\n\tMail<_IMAGE/>2<_TREE_TYPE/>2\nBank<_IMAGE/>5<_TREE_TYPE/>2\n";
    PasswordMap base = repositoryOf(Base);
    base.setTreeText(looseTree);
    // Mine differs from base only in its header, so the report names only Mail.
    PasswordMap mine = base;
    mine.setLockFlag(true);
    mine.setPassphrase("mine's");
    PasswordMap theirs = repositoryOf({"Bank=b, Mail=new", "Mail", "Email>, Email>Mail, Bank"});
    theirs.setTreeText(looseTree);
    theirs.setPassphrase("theirs'");
    // A new identifier on theirs shows that the one kept is mine's and not merely a shared one.
    theirs.regenerateIdentifier();

    // Taken before the merge, to show the merge leaves it untouched.
    const std::string identifier = mine.identifier();
    const MergeReport report = kestrova::mergeThreeWay(base, mine, theirs, Now);
    EXPECT_EQ(describe(report), "changed Mail");
    EXPECT_EQ(mine.treeText(), looseTree);
    EXPECT_EQ(mine.passphrase(), "mine's");
    EXPECT_EQ(mine.identifier(), identifier);
    EXPECT_TRUE(mine.lockFlag());
}

TEST(RepositoryMerge, DamagedTreesAreNeverWrittenShorter)
{
    // The last line lacks the image field that the other lines carry.
    const std::string damaged = "Email<_IMAGE/>3<_TREE_TYPE/>1\r\n\tMail<_IMAGE/>2<_TREE_TYPE/>2\r\nno image\r\n";
    // Mine's damaged tree stays as read, while the table still merges.
    PasswordMap mine = repositoryOf(Base);
    mine.setTreeText(damaged);
    // Theirs adds Shop with a tree of its own, yet the report names no tree change, since mine's
    // damaged text is kept as read.
    MergeReport report = kestrova::mergeThreeWay(repositoryOf(Base), mine,
                                                 repositoryOf({"Bank=b, Mail=m, Shop=s", "Mail", "Shop"}), Now);
    EXPECT_EQ(describe(report), "added Shop");
    EXPECT_EQ(mine.treeText(), damaged);

    // Theirs' damaged tree is no change to follow: mine's tree stays as it was.
    PasswordMap theirs = repositoryOf({"Bank=b, Mail=m, Shop=s", "Mail", ""});
    theirs.setTreeText(damaged);
    PasswordMap other = repositoryOf(Base);
    // Here mine's tree is whole and theirs' text is damaged; the report again shows no tree
    // change.
    report = kestrova::mergeThreeWay(repositoryOf(Base), other, theirs, Now);
    EXPECT_EQ(describe(report), "added Shop");
    // The Shop that theirs added gets no node in mine's tree.
    EXPECT_EQ(sideOf(other).tree, Base.tree);
}

TEST(RepositoryMerge, SummaryIsOneLineThatFitsItsRoom)
{
    // A default report has nothing in it and says so.
    MergeReport report;
    EXPECT_EQ(report.summary(), "Nothing to merge");
    report.added = {"A", "B"};
    report.changed = {"C"};
    // All three counts are written, zeros included.
    EXPECT_EQ(report.summary(), "Merged: 2 added, 1 changed, 0 removed");
    report.treeChanged = true;
    EXPECT_EQ(report.summary(), "Merged: 2 added, 1 changed, 0 removed; group tree merged");
    report.treeChanged = false;
    report.conflicts = {"Mail (conflict 13/12/2026)"};
    // A single conflict is named after the singular "conflict:".
    EXPECT_EQ(report.summary(), "Merged: 2 added, 1 changed, 0 removed; conflict: Mail (conflict 13/12/2026)");

    // With both flags set, they share one clause.
    report.favouritesChanged = report.treeChanged = true;
    report.conflicts = {"Bank (conflict 13/12/2026)", "Mail (conflict 13/12/2026)", "Shop (conflict 13/12/2026)"};
    const std::string counts = "Merged: 2 added, 1 changed, 0 removed; favourites and group tree merged";
    EXPECT_EQ(report.summary(), counts + "; conflicts: Bank (conflict 13/12/2026), Mail (conflict 13/12/2026), "
                                         "Shop (conflict 13/12/2026)");
    // With 60 characters past the counts, the full list (13 + 3 × 26 + 2 × 2 = 95 characters) does
    // not fit, but the first name with " and 2 more" (13 + 26 + 11 = 50) does.
    EXPECT_EQ(report.summary(counts.size() + 60), counts + "; conflicts: Bank (conflict 13/12/2026) and 2 more");
    // With only 10 characters past the counts, not even the first name fits, so only the number of
    // conflicts is written.
    EXPECT_EQ(report.summary(counts.size() + 10), counts + "; 3 conflicts");

    // Many conflicts still make a line that fits the event log's 200 characters.
    report.conflicts.assign(40, "Some Long Application Name (conflict 13/12/2026)");
    // Forty names of 48 characters each would run to nearly 2,000 characters; the limited line
    // must still end with the count of the rest.
    EXPECT_LE(report.summary(200).size(), 200u);
    EXPECT_TRUE(report.summary(200).ends_with(" more")) << report.summary(200);
}
