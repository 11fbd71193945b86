#pragma once

#include "repository/GroupTree.h"

#include <string>
#include <utility>
#include <vector>

namespace kestrova {

// What the merge of the application tables decided, as far as the group tree follows it.
struct TreeMergeDecisions {
    std::vector<std::string> applications;     // the names in the merged table
    std::vector<std::string> removed;          // taken out of mine because theirs deleted them
    std::vector<std::string> takenFromTheirs;  // put into mine from theirs: they come with theirs' node
    std::vector<std::pair<std::string, std::string>> conflictCopies;  // original name, copy name
};

// The three-way merge of group trees (see mergeThreeWay for the rules). Nodes are matched by
// text: an application by its name (its first node in pre-order), a group by its path, the texts
// of the groups above it. With applyTheirsChanges false only the decisions are applied to mine's
// tree, for a base or theirs that did not read whole.
GroupTree mergeGroupTrees(const GroupTree& base, const GroupTree& mine, const GroupTree& theirs,
                          bool applyTheirsChanges, const TreeMergeDecisions& decisions);

}  // namespace kestrova
