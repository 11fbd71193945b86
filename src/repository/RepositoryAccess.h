#pragma once

#include "repository/PasswordMap.h"

#include <optional>
#include <string>

namespace kestrova {

// Opening a repository file with a typed passphrase.
struct OpenResult {
    enum class Status { Opened, Unreadable, WrongPassphrase };
    Status status = Status::Unreadable;
    std::optional<PasswordMap> repository;
};

// Loads the repository at `path` with the given cipher and checks the typed passphrase against
// the one recorded inside it. A wrong passphrase shows either as the integrity failure of the
// TripleDES form or as a plaintext that is not a repository (AES form); both count as wrong.
OpenResult openRepository(const std::string& path, int encryptionType, const std::string& passphrase);

// Adds an application node (image 2) to the repository's group tree: at the root when `group` is
// empty, else as last child of the first group of that name. The tree stays unchanged when there
// is no such group or the stored tree cannot be read whole.
enum class TreePlacement { Placed, NoSuchGroup, TreeUnreadable };
TreePlacement placeApplicationInTree(PasswordMap& repository, const std::string& name, const std::string& group);

// Removes an application from the table, from every place in the favourites and from the tree.
// False when the table has no such application.
bool removeApplicationEverywhere(PasswordMap& repository, const std::string& name);

}  // namespace kestrova
