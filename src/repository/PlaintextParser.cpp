#include "repository/PlaintextParser.h"

#include "repository/RepositoryFormat.h"

#include <algorithm>

namespace kestrova {

using namespace format;

namespace {

constexpr size_t NotFound = std::string_view::npos;

// Searches for the separators that recur through a whole repository plaintext.
struct PlaintextSearches {
    SeparatorSearch applicationsBegin{ApplicationsBegin};
    SeparatorSearch treeBegin{TreeBegin};
    SeparatorSearch favouritesBegin{FavouritesBegin};
    SeparatorSearch applicationEnd{ApplicationEnd};
    SeparatorSearch favouriteEnd{FavouriteEnd};
    SeparatorSearch usernameOpen{UsernameOpen};
};

const PlaintextSearches& searches()
{
    static const PlaintextSearches instance;
    return instance;
}

// The first place at or after `from` where `separator` starts before `limit`, or NotFound.
size_t findStartingBefore(const SeparatorSearch& separator, std::string_view text, size_t from, size_t limit)
{
    const size_t reach = std::min(text.size(), limit + separator.size() - 1);
    return separator.find(text.substr(0, reach), from);
}

void addApplication(ApplicationTable::Listing& applications, std::string_view entry)
{
    const std::string_view name = takeUntil(entry, searches().usernameOpen);
    applications.append(name, entry);
}

// The applications part runs from its start to the first favourites or tree separator after it.
// Both are searched entry by entry, while each entry is in the cache for its own split, so a large
// plaintext is read once instead of once per separator.
struct ApplicationsPart {
    size_t favouritesAt = NotFound;
    size_t treeAt = NotFound;
    ApplicationTable::Listing applications;
};

ApplicationsPart readApplications(std::string_view text, size_t start)
{
    const PlaintextSearches& search = searches();
    ApplicationsPart part;
    // Every entry but the last ends with ApplicationEnd, so this bounds their number. Reserved
    // room that is never written costs no memory, while growing the list step by step would
    // write each entry again at every step.
    if (start < text.size())
        part.applications.reserve((text.size() - start) / ApplicationEnd.size() + 1);
    for (size_t entryStart = start; entryStart < text.size();) {
        const size_t entryEnd = std::min(search.applicationEnd.find(text, entryStart), text.size());
        const size_t nextStart = entryEnd == text.size() ? entryEnd : entryEnd + ApplicationEnd.size();
        part.favouritesAt = findStartingBefore(search.favouritesBegin, text, entryStart, nextStart);
        part.treeAt = findStartingBefore(search.treeBegin, text, entryStart, nextStart);
        if (part.favouritesAt != NotFound || part.treeAt != NotFound) {
            // The part ends inside this entry's span: what precedes the end is a last, unclosed entry.
            const size_t end = std::min(part.favouritesAt, part.treeAt);
            if (end > entryStart)
                addApplication(part.applications, text.substr(entryStart, end - entryStart));
            return part;
        }
        addApplication(part.applications, text.substr(entryStart, entryEnd - entryStart));
        entryStart = nextStart;
    }
    return part;
}

}  // namespace

std::optional<ParsedPlaintext> parseRepositoryPlaintext(std::string_view text)
{
    const PlaintextSearches& search = searches();
    ParsedPlaintext parsed;

    // Header: lock word and identifier before the passphrase tag.
    size_t start = 0;
    if (const size_t tag = text.find(PassphraseOpen); tag != NotFound) {
        const std::string_view header = text.substr(0, tag);
        start = tag + PassphraseOpen.size();
        if (const size_t on = header.find(LockWordOn); on != NotFound) {
            parsed.lockFlag = true;
            parsed.identifier = header.substr(on + LockWordOn.size());
        } else if (const size_t off = header.find(LockWordOff); off != NotFound) {
            parsed.identifier = header.substr(off + LockWordOff.size());
        }
    }

    const size_t applicationsAt = search.applicationsBegin.find(text);
    const size_t passphraseEnd = applicationsAt != NotFound && applicationsAt >= start
                                     ? applicationsAt
                                     : search.applicationsBegin.find(text, start);
    parsed.passphrase = text.substr(start, passphraseEnd == NotFound ? NotFound : passphraseEnd - start);
    parsed.serialisation = text.substr(start);

    const size_t applicationsStart = passphraseEnd == NotFound ? text.size() : passphraseEnd + ApplicationsBegin.size();
    ApplicationsPart part = readApplications(text, applicationsStart);
    size_t favouritesAt = part.favouritesAt;
    size_t treeAt = part.treeAt;
    // The separator that did not end the applications part lies further on, if anywhere.
    if (favouritesAt != NotFound && treeAt == NotFound)
        treeAt = search.treeBegin.find(text, favouritesAt + 1);
    else if (treeAt != NotFound && favouritesAt == NotFound)
        favouritesAt = search.favouritesBegin.find(text, treeAt + 1);

    // All three separators must appear somewhere, the header and passphrase included.
    const auto present = [&](const SeparatorSearch& separator, size_t foundLater) {
        return foundLater != NotFound || findStartingBefore(separator, text, 0, applicationsStart) != NotFound;
    };
    if (applicationsAt == NotFound || !present(search.treeBegin, treeAt) || !present(search.favouritesBegin, favouritesAt))
        return std::nullopt;

    const size_t treeStart = treeAt == NotFound ? text.size() : treeAt + TreeBegin.size();
    parsed.treeText = text.substr(treeStart);
    if (favouritesAt != NotFound && favouritesAt < treeAt) {
        const size_t favouritesStart = favouritesAt + FavouritesBegin.size();
        std::string_view favourites = text.substr(favouritesStart, std::min(treeAt, text.size()) - favouritesStart);
        while (!favourites.empty())
            parsed.favourites.push_back(takeUntil(favourites, search.favouriteEnd));
    }
    parsed.applications = std::move(part.applications);
    return parsed;
}

}  // namespace kestrova
