/*
 * Keeps the table as a sorted vector of views into the adopted text, plus an ordered map of later
 * changes. find checks the map first and then binary-searches the vector. insert, assign and erase
 * only touch the map, and they keep size_ equal to the number of names forEach visits. An erased
 * adopted name stays in the map with no value, so that it hides the vector's entry.
 */
#include "repository/ApplicationTable.h"

#include <algorithm>

namespace kestrova {

namespace {

bool nameBefore(const ApplicationTable::Entry& left, const ApplicationTable::Entry& right)
{
    return left.name < right.name;
}

// Sorts entries listed in text order by name, keeping only the last entry of each name.
void sortKeepingLastOfEachName(std::vector<ApplicationTable::Entry>& entries)
{
    // Stable sorting keeps equal names in text order, so the last element of each run is the entry
    // the text listed last. For example, a=1, b=2, a=3 sorts to a=1, a=3, b=2, and the table keeps
    // a=3, b=2.
    std::stable_sort(entries.begin(), entries.end(), nameBefore);
    auto kept = entries.begin();
    for (auto run = entries.begin(); run != entries.end();) {
        auto next = std::find_if(run, entries.end(), [run](const auto& entry) { return entry.name != run->name; });
        *kept++ = *(next - 1);
        run = next;
    }
    entries.erase(kept, entries.end());
}

}  // namespace

void ApplicationTable::adopt(std::shared_ptr<const SecureBuffer> text, Listing listing)
{
    // Saved files list their applications in table order; only hand-made texts need sorting.
    if (!listing.inNameOrder_)
        sortKeepingLastOfEachName(listing.entries_);
    // Holding the text keeps the views in adopted_ valid. Clearing changes_ makes the new text the
    // whole table.
    text_ = std::move(text);
    adopted_ = std::move(listing.entries_);
    changes_.clear();
    size_ = adopted_.size();
}

std::optional<std::string_view> ApplicationTable::find(std::string_view name) const
{
    // An empty optional marks a deleted adopted name, which must not fall through to the vector
    // search.
    if (const auto change = changes_.find(name); change != changes_.end()) {
        if (!change->second)
            return std::nullopt;
        return std::string_view(*change->second);
    }
    // The search relies on adopted_ being strictly increasing by name, which adopt ensures for
    // both sorted and unsorted listings.
    const auto found = std::lower_bound(adopted_.begin(), adopted_.end(), Entry{name, {}}, nameBefore);
    if (found == adopted_.end() || found->name != name)
        return std::nullopt;
    return found->packed;
}

bool ApplicationTable::inAdopted(std::string_view name) const
{
    return std::binary_search(adopted_.begin(), adopted_.end(), Entry{name, {}}, nameBefore);
}

bool ApplicationTable::insert(std::string_view name, std::string packed)
{
    if (contains(name))
        return false;
    changes_.insert_or_assign(std::string(name), std::optional<std::string>(std::move(packed)));
    ++size_;
    return true;
}

void ApplicationTable::assign(std::string_view name, std::string packed)
{
    // size_ grows only for a new name; replacing a value already in either store keeps the count.
    if (!contains(name))
        ++size_;
    changes_.insert_or_assign(std::string(name), std::optional<std::string>(std::move(packed)));
}

bool ApplicationTable::erase(std::string_view name)
{
    if (!contains(name))
        return false;
    // An adopted name needs an empty entry to hide it, while a name that exists only in changes_
    // can simply be removed from the map.
    if (inAdopted(name))
        changes_.insert_or_assign(std::string(name), std::optional<std::string>());
    else
        changes_.erase(changes_.find(name));
    --size_;
    return true;
}

}  // namespace kestrova
