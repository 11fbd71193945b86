#include "repository/RepositoryAccess.h"

#include "repository/GroupTree.h"

#include <algorithm>

namespace kestrova {

TreePlacement placeApplicationInTree(PasswordMap& repository, const std::string& name, const std::string& group)
{
    GroupTree tree;
    if (tree.readTreeText(repository.treeText()) != GroupTree::ReadResult::Ok)
        return TreePlacement::TreeUnreadable;
    GroupTree::Node* parent = nullptr;
    if (!group.empty()) {
        parent = tree.findGroup(group);
        if (!parent)
            return TreePlacement::NoSuchGroup;
    }
    tree.insert(parent, name, GroupTree::NewApplicationImage, GroupTree::Kind::Application);
    repository.setTreeText(tree.writeTreeText());
    return TreePlacement::Placed;
}

bool removeApplicationEverywhere(PasswordMap& repository, const std::string& name)
{
    if (repository.deleteApplication(name) == 0)
        return false;

    std::vector<std::string> favourites = repository.favourites();
    std::erase(favourites, name);
    repository.setFavourites(favourites);

    GroupTree tree;
    if (tree.readTreeText(repository.treeText()) == GroupTree::ReadResult::Ok && tree.removeApplication(name))
        repository.setTreeText(tree.writeTreeText());
    return true;
}

}  // namespace kestrova
