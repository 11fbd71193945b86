#pragma once

#include "repository/SecureBuffer.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The application table: every name with its packed value, in the unsigned byte order of the
// names (the order in which std::string and std::string_view compare).
//
// A repository can hold a hundred thousand applications, so a load copies none of them: the table
// keeps the loaded text and a sorted list of views into it. Applications added, changed or deleted
// afterwards are kept beside that list and take precedence over it, until the next adopted text
// (the next load, or the plaintext of the next save) replaces both.
class ApplicationTable {
public:
    struct Entry {
        std::string_view name;
        std::string_view packed;
    };

    // Entries gathered in the order a text holds them. Whether they come in name order is noted as
    // each arrives, while its name is still fresh in the cache.
    class Listing {
    public:
        void append(std::string_view name, std::string_view packed)
        {
            if (!entries_.empty() && !(entries_.back().name < name))
                inNameOrder_ = false;
            entries_.push_back({name, packed});
        }
        void reserve(size_t count) { entries_.reserve(count); }

    private:
        friend class ApplicationTable;
        std::vector<Entry> entries_;
        bool inNameOrder_ = true;
    };

    // Replaces the whole table by the listed entries, views into `text`; a later entry of a name
    // replaces an earlier one.
    void adopt(std::shared_ptr<const SecureBuffer> text, Listing listing);

    size_t size() const { return size_; }
    bool contains(std::string_view name) const { return find(name).has_value(); }
    // The packed value stored under `name`; the view lasts until the table next changes.
    std::optional<std::string_view> find(std::string_view name) const;

    // Adds an application; false when the name is there already.
    bool insert(std::string_view name, std::string packed);
    // Adds an application or replaces its value.
    void assign(std::string_view name, std::string packed);
    bool erase(std::string_view name);

    // Calls visit(name, packed) for every application in table order while it returns true.
    template <typename Visitor>
    void forEach(Visitor&& visit) const;

private:
    bool inAdopted(std::string_view name) const;

    std::shared_ptr<const SecureBuffer> text_;
    std::vector<Entry> adopted_;
    // Changes since the adopted text: a value, or nothing for an adopted entry that was deleted.
    std::map<std::string, std::optional<std::string>, std::less<>> changes_;
    size_t size_ = 0;
};

template <typename Visitor>
void ApplicationTable::forEach(Visitor&& visit) const
{
    // Merges the two sorted sequences; a change replaces (or hides) the adopted entry of its name.
    auto adopted = adopted_.begin();
    auto change = changes_.begin();
    while (adopted != adopted_.end() || change != changes_.end()) {
        if (change == changes_.end() || (adopted != adopted_.end() && adopted->name < change->first)) {
            if (!visit(adopted->name, adopted->packed))
                return;
            ++adopted;
            continue;
        }
        if (adopted != adopted_.end() && adopted->name == change->first)
            ++adopted;
        if (change->second && !visit(std::string_view(change->first), std::string_view(*change->second)))
            return;
        ++change;
    }
}

}  // namespace kestrova
