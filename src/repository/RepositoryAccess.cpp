/*
 * Keeps an application's table entry, favourites and group-tree node in step when one is placed or
 * removed. Both functions check treeReadResult first, so a stored tree that did not read whole is
 * never rewritten.
 */
#include "repository/RepositoryAccess.h"

#include "repository/GroupTree.h"

#include <algorithm>

namespace kestrova {

TreePlacement placeApplicationInTree(PasswordMap& repository, const std::string& name, const std::string& group)
{
    if (repository.treeReadResult() != GroupTree::ReadResult::Ok)
        return TreePlacement::TreeUnreadable;
    // Looked up through the read-only groupTree, so a missing group returns before changeGroupTree
    // is called.
    if (!group.empty() && !repository.groupTree().findGroup(group))
        return TreePlacement::NoSuchGroup;
    GroupTree& tree = repository.changeGroupTree();
    GroupTree::Node* parent = group.empty() ? nullptr : tree.findGroup(group);
    tree.insert(parent, name, GroupTree::NewApplicationImage, GroupTree::Kind::Application);
    return TreePlacement::Placed;
}

bool removeApplicationEverywhere(PasswordMap& repository, const std::string& name)
{
    // Only the table decides the result; favourites and tree are still cleaned when the table
    // lacked the name.
    const bool inTable = repository.deleteApplication(name) != 0;
    repository.removeFavourite(name);
    // A damaged stored tree is left as it is rather than written back shortened.
    if (repository.treeReadResult() == GroupTree::ReadResult::Ok && repository.groupTree().findApplication(name))
        repository.changeGroupTree().removeApplication(name);
    return inTable;
}

}  // namespace kestrova
