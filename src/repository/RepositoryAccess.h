#pragma once

#include "repository/PasswordMap.h"

#include <string>

namespace kestrova {

// Adds an application node (image 2) to the repository's group tree: at the root when `group` is
// empty, else as last child of the first group of that name. The tree stays unchanged when there
// is no such group or the stored tree cannot be read whole.
enum class TreePlacement { Placed, NoSuchGroup, TreeUnreadable };
TreePlacement placeApplicationInTree(PasswordMap& repository, const std::string& name, const std::string& group);

// Removes an application from the table, from every place in the favourites and from the tree.
// False when the table has no such application.
bool removeApplicationEverywhere(PasswordMap& repository, const std::string& name);

}  // namespace kestrova
