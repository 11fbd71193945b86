#pragma once

#include "repository/PasswordMap.h"

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace kestrova {

// What a merge did, for the status line, the event log and the command-line tool's output.
struct MergeReport {
    // Applications taken over from the other side: new there (or changed there after this side
    // deleted them), changed there, deleted there.
    std::vector<std::string> added, changed, removed;
    // The names of the conflict copies made, in name order of their originals.
    std::vector<std::string> conflicts;
    bool favouritesChanged = false;
    bool treeChanged = false;

    // True when the merge changed nothing in the repository.
    bool empty() const;
    // One English line, e.g. "Merged: 2 added, 1 changed, 0 removed; conflict: Mail (conflict
    // 13/12/2026)". When the line would be longer than `maxLength` characters, the conflict names
    // that do not fit are counted instead of named ("; conflicts: A, B and 3 more").
    std::string summary(std::size_t maxLength = std::string::npos) const;
};

// The three-way merge of one repository: `base` is the content last loaded or saved, `mine` the
// one in memory (changed in place), `theirs` the one another writer put on disk since.
//
// Applications: a change made on one side only is taken, the same change on both sides once.
// An application changed differently on both sides (or added on both sides with different
// values) keeps mine's values, and theirs' become a new application named after it with the
// suffix " (conflict DD/MM/YYYY)" (the local date of `now`; " (conflict DD/MM/YYYY 2)", "... 3)"
// when that name is taken), placed in the tree right after the original, not a favourite. No
// copy is made when mine already holds theirs' values in a conflict copy of that name.
// A change on one side against a delete on the other keeps the changed application: nothing the
// user changed is lost.
//
// Favourites: mine's order first; names theirs added (and those of applications taken from
// theirs) are appended while there is room (PasswordMap::MaxFavourites); names theirs took out
// while keeping the application go, and so do the applications the merge deleted.
//
// Group tree: when only theirs changed it, theirs' tree is taken; otherwise mine's is kept and
// theirs' changes are applied to it: groups theirs added (under the group of the same path, else
// at the top level), applications theirs moved while mine left them in place, groups theirs
// removed once they are empty. Applications the merge added get theirs' place (the group of the
// same path when there is one, else the top level), applications it deleted lose their nodes,
// and every application that stays keeps a node when mine had one. A tree of mine that does not
// read whole is left as it is; when base's or theirs' does not, theirs' tree changes are not
// applied (the nodes of the applications merged still are). The stored tree text is rewritten
// only when the merged tree differs from mine's.
//
// The header values (passphrase, lock flag, identifier, cipher, path) stay mine's.
MergeReport mergeThreeWay(const PasswordMap& base, PasswordMap& mine, const PasswordMap& theirs, std::time_t now);

// Folds another copy of a repository into `mine` without a common base (a three-way merge
// against an empty one): applications only in `other` are added with their place in the tree,
// groups `other` has and mine lacks are added, different values under one name become a conflict
// pair as above, the favourites are the union (mine's order first), and nothing is deleted.
MergeReport foldInto(PasswordMap& mine, const PasswordMap& other, std::time_t now);

}  // namespace kestrova
