// The repository as the one owner of its group tree and favourites: the stored tree text is kept
// until the tree is changed, changes reach the saved text, and removing an application takes it
// out of every place.
#include "repository/GroupTree.h"
#include "repository/PasswordMap.h"
#include "repository/RepositoryAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kestrova::GroupTree;
using kestrova::PasswordMap;
using kestrova::TreePlacement;

namespace {

// Lines end with LF alone and the last one has no type field: written anew, the text would differ.
const std::string LooseTree = "Internet<_IMAGE/>32<_TREE_TYPE/>1\n\tMail<_IMAGE/>2<_TREE_TYPE/>2\nBank<_IMAGE/>5\n";
const std::string DamagedTree = "Internet<_IMAGE/>32<_TREE_TYPE/>1\r\n\tMail<_IMAGE/>2<_TREE_TYPE/>2\r\nno image\r\n";

PasswordMap repositoryWith(const std::string& treeText, const std::vector<std::string>& favourites = {})
{
    PasswordMap repository;
    repository.setPassphrase("p");
    for (const char* name : {"Mail", "Bank"})
        repository.addApplication(name, {"user", "pw", "", "", "", ""});
    repository.setTreeText(treeText);
    repository.setFavourites(favourites);
    return repository;
}

// The tree text of the plaintext that saving writes.
std::string savedTreeText(const PasswordMap& repository)
{
    PasswordMap reloaded;
    reloaded.parsePlaintext(repository.buildPlaintext());
    return reloaded.treeText();
}

}  // namespace

TEST(RepositoryTree, StoredTextIsSavedAsReadUntilTheTreeChanges)
{
    PasswordMap repository = repositoryWith(LooseTree);
    // Reading the tree changes nothing that is saved.
    ASSERT_NE(repository.groupTree().findApplication("Mail"), nullptr);
    EXPECT_EQ(repository.treeReadResult(), GroupTree::ReadResult::Ok);
    EXPECT_EQ(savedTreeText(repository), LooseTree);

    repository.changeGroupTree().insert(nullptr, "Shop", GroupTree::NewApplicationImage, GroupTree::Kind::Application);
    EXPECT_EQ(savedTreeText(repository), "Internet<_IMAGE/>32<_TREE_TYPE/>1\r\n\tMail<_IMAGE/>2<_TREE_TYPE/>2\r\n"
                                         "Bank<_IMAGE/>5<_TREE_TYPE/>1\r\nShop<_IMAGE/>2<_TREE_TYPE/>2\r\n");

    // A new stored text (a load, an import) replaces the changed tree.
    repository.setTreeText(LooseTree);
    EXPECT_EQ(repository.groupTree().findByName("Shop"), nullptr);
    EXPECT_EQ(savedTreeText(repository), LooseTree);
}

TEST(RepositoryTree, TheTreeKeepsItsAddressAcrossLoads)
{
    // Views keep the address of the repository's tree.
    PasswordMap repository = repositoryWith(LooseTree);
    const GroupTree* shown = &repository.changeGroupTree();
    PasswordMap other = repositoryWith("Games<_IMAGE/>4<_TREE_TYPE/>1\r\n");
    ASSERT_TRUE(repository.parsePlaintext(other.buildPlaintext()).records("p"));
    EXPECT_EQ(&repository.groupTree(), shown);
    EXPECT_NE(shown->findGroup("Games"), nullptr);
}

TEST(RepositoryTree, DamagedStoredTreeIsLeftAloneByTheCoreButShownAsFarAsItReads)
{
    PasswordMap repository = repositoryWith(DamagedTree, {"Mail"});
    EXPECT_EQ(repository.treeReadResult(), GroupTree::ReadResult::ImageFieldMissing);
    EXPECT_NE(repository.groupTree().findApplication("Mail"), nullptr);

    EXPECT_EQ(kestrova::placeApplicationInTree(repository, "Shop", ""), TreePlacement::TreeUnreadable);
    EXPECT_TRUE(kestrova::removeApplicationEverywhere(repository, "Mail"));
    EXPECT_TRUE(repository.favourites().empty());
    EXPECT_EQ(savedTreeText(repository), DamagedTree);

    // A window that shows the tree takes it over: from then on it is whole by definition.
    repository.changeGroupTree();
    EXPECT_EQ(repository.treeReadResult(), GroupTree::ReadResult::Ok);
    EXPECT_EQ(savedTreeText(repository), "Internet<_IMAGE/>32<_TREE_TYPE/>1\r\n\tMail<_IMAGE/>2<_TREE_TYPE/>2\r\n");
}

TEST(RepositoryTree, RemovingAnApplicationTakesItOutOfEveryPlace)
{
    PasswordMap repository = repositoryWith(LooseTree, {"Mail", "Bank", "Mail"});
    EXPECT_TRUE(kestrova::removeApplicationEverywhere(repository, "Mail"));
    EXPECT_FALSE(repository.hasApplication("Mail"));
    EXPECT_EQ(repository.favourites(), std::vector<std::string>{"Bank"});
    EXPECT_EQ(repository.groupTree().findApplication("Mail"), nullptr);

    // A name the table lacks still leaves the favourites and the tree, and says it was not there.
    PasswordMap stale = repositoryWith(LooseTree, {"Ghost"});
    stale.changeGroupTree().insert(nullptr, "Ghost", 2, GroupTree::Kind::Application);
    EXPECT_FALSE(kestrova::removeApplicationEverywhere(stale, "Ghost"));
    EXPECT_TRUE(stale.favourites().empty());
    EXPECT_EQ(stale.groupTree().findApplication("Ghost"), nullptr);
}

TEST(RepositoryTree, FavouritesTakeNewApplicationsWhileThereIsRoom)
{
    PasswordMap repository;
    for (std::size_t index = 0; index < PasswordMap::MaxFavourites; ++index)
        EXPECT_TRUE(repository.addFavourite("App " + std::to_string(index)));
    EXPECT_FALSE(repository.addFavourite("One too many"));
    EXPECT_EQ(repository.favourites().size(), PasswordMap::MaxFavourites);

    // More favourites than that may come with a file; removing one keeps all the others.
    std::vector<std::string> many;
    for (int index = 0; index < 25; ++index)
        many.push_back("App " + std::to_string(index));
    repository.setFavourites(many);
    repository.removeFavourite("App 3");
    EXPECT_EQ(repository.favourites().size(), 24u);
    EXPECT_EQ(repository.favourites().back(), "App 24");
}

TEST(GroupTreeCopy, CopiesAreWholeAndIndependent)
{
    GroupTree original;
    original.readTreeText("A<_IMAGE/>1<_TREE_TYPE/>1\r\n\tB<_IMAGE/>3<_TREE_TYPE/>1\r\n\t\tC<_IMAGE/>2<_TREE_TYPE/>2\r\n"
                          "\tD<_IMAGE/>2<_TREE_TYPE/>2\r\nE<_IMAGE/>7<_TREE_TYPE/>1\r\n");
    GroupTree copy = original;
    EXPECT_EQ(copy.writeTreeText(), original.writeTreeText());
    // Parents point into the copy, not into the original.
    const GroupTree::Node* c = copy.findApplication("C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->parent, copy.findGroup("B"));
    EXPECT_EQ(c->parent->parent, copy.findGroup("A"));

    copy.removeApplication("C");
    EXPECT_NE(original.findApplication("C"), nullptr);
    original = copy;
    EXPECT_EQ(original.writeTreeText(), copy.writeTreeText());
}
