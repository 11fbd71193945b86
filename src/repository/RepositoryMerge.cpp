#include "repository/RepositoryMerge.h"

#include "repository/GroupTreeMerge.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <set>

namespace kestrova {

namespace {

using Version = std::optional<ApplicationValues>;

Version versionIn(const PasswordMap& repository, const std::string& name)
{
    return repository.hasApplication(name) ? Version(repository.getApplication(name)) : std::nullopt;
}

// Every name of the three tables once, in the tables' order.
std::vector<std::string> namesOfAll(const PasswordMap& base, const PasswordMap& mine, const PasswordMap& theirs)
{
    const std::vector<std::string> baseNames = base.names(), mineNames = mine.names(), theirsNames = theirs.names();
    std::vector<std::string> two, all;
    std::set_union(baseNames.begin(), baseNames.end(), mineNames.begin(), mineNames.end(), std::back_inserter(two));
    std::set_union(two.begin(), two.end(), theirsNames.begin(), theirsNames.end(), std::back_inserter(all));
    return all;
}

constexpr const char* ConflictMarker = " (conflict ";

// Whether mine already holds `values` in a conflict copy of `name` (the same two versions met
// before): then no second copy is made. `sortedNames` holds every name of mine (and maybe more), in
// table order.
bool holdsConflictCopy(const PasswordMap& mine, const std::vector<std::string>& sortedNames, const std::string& name,
                       const ApplicationValues& values)
{
    const std::string prefix = name + ConflictMarker;
    for (auto it = std::lower_bound(sortedNames.begin(), sortedNames.end(), prefix);
         it != sortedNames.end() && it->starts_with(prefix); ++it)
        if (mine.hasApplication(*it) && mine.getApplication(*it) == values)
            return true;
    return false;
}

std::string localDate(std::time_t time)
{
    std::tm local{};
    ::localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d/%m/%Y", &local);
    return text;
}

// The name of the conflict copy of `name` made at `now`: the first of "NAME (conflict
// DD/MM/YYYY)", "NAME (conflict DD/MM/YYYY 2)", ... that `taken` refuses.
std::string conflictCopyName(const std::string& name, std::time_t now, const std::function<bool(const std::string&)>& taken)
{
    const std::string stem = name + ConflictMarker + localDate(now);
    std::string candidate = stem + ")";
    for (int number = 2; taken(candidate); ++number)
        candidate = stem + " " + std::to_string(number) + ")";
    return candidate;
}

// Takes theirs' side of every application into mine by the rules of mergeThreeWay, and records
// for the tree what was taken.
void mergeApplications(const PasswordMap& base, PasswordMap& mine, const PasswordMap& theirs, std::time_t now,
                       MergeReport& report, TreeMergeDecisions& decisions)
{
    std::vector<std::pair<std::string, ApplicationValues>> conflicting;
    const std::vector<std::string> names = namesOfAll(base, mine, theirs);
    for (const std::string& name : names) {
        const Version inBase = versionIn(base, name);
        const Version inMine = versionIn(mine, name);
        const Version inTheirs = versionIn(theirs, name);
        if (inMine == inTheirs || inTheirs == inBase)
            continue;  // theirs brings nothing new
        if (inMine == inBase || !inMine) {
            // Only theirs changed it, or theirs changed what mine deleted: theirs' version counts.
            if (!inTheirs) {
                mine.deleteApplication(name);
                report.removed.push_back(name);
                continue;
            }
            if (inMine) {
                report.changed.push_back(name);
            } else {
                report.added.push_back(name);
                decisions.takenFromTheirs.push_back(name);
            }
            mine.setApplication(name, *inTheirs);
            continue;
        }
        if (inTheirs && !holdsConflictCopy(mine, names, name, *inTheirs))
            conflicting.emplace_back(name, *inTheirs);
        // else mine changed what theirs deleted: mine's version stays.
    }
    // The copies are named once the table holds everything else, so no copy takes a name theirs brought.
    for (const auto& [name, values] : conflicting) {
        const std::string copy = conflictCopyName(name, now, [&](const std::string& candidate) {
            return mine.hasApplication(candidate) || theirs.hasApplication(candidate);
        });
        mine.addApplication(copy, values);
        report.conflicts.push_back(copy);
        decisions.conflictCopies.emplace_back(name, copy);
    }
}

std::vector<std::string> mergedFavourites(const PasswordMap& base, const PasswordMap& mine, const PasswordMap& theirs,
                                          const MergeReport& report)
{
    const std::set<std::string> inBase(base.favourites().begin(), base.favourites().end());
    const std::set<std::string> inTheirs(theirs.favourites().begin(), theirs.favourites().end());
    const std::set<std::string> takenFromTheirs(report.added.begin(), report.added.end());

    // Gone: the names theirs took out of the favourites while keeping the application, and the
    // applications the merge deleted. An application theirs deleted and mine changed stays, and so
    // does its place in the favourites.
    std::set<std::string> gone(report.removed.begin(), report.removed.end());
    for (const std::string& name : inBase)
        if (!inTheirs.count(name) && theirs.hasApplication(name))
            gone.insert(name);
    std::vector<std::string> merged;
    for (const std::string& name : mine.favourites())
        if (!gone.count(name))
            merged.push_back(name);

    for (const std::string& name : theirs.favourites()) {
        const bool newFromTheirs = !inBase.count(name) || takenFromTheirs.count(name);
        if (newFromTheirs && mine.hasApplication(name) && merged.size() < PasswordMap::MaxFavourites &&
            std::find(merged.begin(), merged.end(), name) == merged.end())
            merged.push_back(name);
    }
    return merged;
}

void mergeTrees(const PasswordMap& base, PasswordMap& mine, const PasswordMap& theirs, TreeMergeDecisions decisions,
                MergeReport& report)
{
    // A tree of mine that did not read whole is saved back as it was read, never shortened.
    if (mine.treeReadResult() != GroupTree::ReadResult::Ok)
        return;
    const bool theirsReadable = base.treeReadResult() == GroupTree::ReadResult::Ok &&
                                theirs.treeReadResult() == GroupTree::ReadResult::Ok;
    decisions.applications = mine.names();
    GroupTree merged = mergeGroupTrees(base.groupTree(), mine.groupTree(), theirs.groupTree(), theirsReadable, decisions);
    if (merged.writeTreeText() == mine.groupTree().writeTreeText())
        return;
    mine.changeGroupTree() = std::move(merged);
    report.treeChanged = true;
}

std::string countOf(std::size_t count, const char* what)
{
    return std::to_string(count) + " " + what;
}

}  // namespace

bool MergeReport::empty() const
{
    return added.empty() && changed.empty() && removed.empty() && conflicts.empty() && !favouritesChanged &&
           !treeChanged;
}

std::string MergeReport::summary(std::size_t maxLength) const
{
    if (empty())
        return "Nothing to merge";
    std::string line = "Merged: " + countOf(added.size(), "added, ") + countOf(changed.size(), "changed, ") +
                       countOf(removed.size(), "removed");
    if (favouritesChanged || treeChanged)
        line += std::string("; ") + (favouritesChanged ? "favourites" : "") +
                (favouritesChanged && treeChanged ? " and " : "") + (treeChanged ? "group tree" : "") + " merged";
    if (conflicts.empty())
        return line;

    // As many conflict names as fit, the rest counted.
    const std::size_t room = maxLength > line.size() ? maxLength - line.size() : 0;
    std::string named = conflicts.size() == 1 ? "; conflict: " : "; conflicts: ";
    for (std::size_t i = 0; i < conflicts.size(); ++i) {
        const std::string longer = named + (i ? ", " : "") + conflicts[i];
        const std::size_t left = conflicts.size() - i - 1;
        const std::string rest = left ? " and " + std::to_string(left) + " more" : "";
        if (longer.size() + rest.size() > room) {
            if (i == 0)
                return line + "; " + countOf(conflicts.size(), conflicts.size() == 1 ? "conflict" : "conflicts");
            return line + named + " and " + std::to_string(conflicts.size() - i) + " more";
        }
        named = longer;
    }
    return line + named;
}

MergeReport mergeThreeWay(const PasswordMap& base, PasswordMap& mine, const PasswordMap& theirs, std::time_t now)
{
    MergeReport report;
    TreeMergeDecisions decisions;
    mergeApplications(base, mine, theirs, now, report, decisions);
    decisions.removed = report.removed;

    std::vector<std::string> favourites = mergedFavourites(base, mine, theirs, report);
    if (favourites != mine.favourites()) {
        mine.setFavourites(favourites);
        report.favouritesChanged = true;
    }
    mergeTrees(base, mine, theirs, std::move(decisions), report);
    return report;
}

MergeReport foldInto(PasswordMap& mine, const PasswordMap& other, std::time_t now)
{
    // An empty base: everything either side holds counts as added there.
    return mergeThreeWay(PasswordMap(), mine, other, now);
}

}  // namespace kestrova
