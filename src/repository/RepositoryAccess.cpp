#include "repository/RepositoryAccess.h"

#include "repository/Encrypt.h"
#include "repository/GroupTree.h"

#include <algorithm>
#include <fstream>

namespace kestrova {

OpenResult openRepository(const std::string& path, int encryptionType, const std::string& passphrase)
{
    OpenResult result;
    if (!std::ifstream(path, std::ios::binary))
        return result;

    PasswordMap repository(path, encryptionType);
    std::string recorded;
    try {
        recorded = repository.load(passphrase);
    } catch (const DecryptionError&) {
        result.status = OpenResult::Status::WrongPassphrase;
        return result;
    }
    if (recorded == PasswordMap::ErrorMarker || recorded != passphrase) {
        result.status = OpenResult::Status::WrongPassphrase;
        return result;
    }
    result.status = OpenResult::Status::Opened;
    result.repository.emplace(std::move(repository));
    return result;
}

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
