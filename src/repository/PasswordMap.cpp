#include "repository/PasswordMap.h"

#include "repository/Encrypt.h"
#include "repository/RepositoryFormat.h"
#include "repository/SecureRandom.h"
#include "repository/TextModel.h"

#include <string_view>

namespace kestrova {

using namespace format;

namespace {

size_t findIn(std::string_view text, std::string_view separator)
{
    return text.find(separator);
}

size_t findIn(std::string_view text, const SeparatorSearch& separator)
{
    return separator.find(text);
}

// Splits `text` at the first `separator`: returns what precedes it and moves `text` past it.
// Without the separator the whole text is returned and `text` becomes empty.
template <typename Separator>
std::string_view takeUntil(std::string_view& text, const Separator& separator)
{
    const size_t found = findIn(text, separator);
    if (found == std::string_view::npos) {
        std::string_view all = text;
        text = {};
        return all;
    }
    std::string_view head = text.substr(0, found);
    text.remove_prefix(found + separator.size());
    return head;
}

// Searches for the separators that recur through a whole repository plaintext.
struct PlaintextSearches {
    SeparatorSearch applicationsBegin{ApplicationsBegin};
    SeparatorSearch treeBegin{TreeBegin};
    SeparatorSearch favouritesBegin{FavouritesBegin};
    SeparatorSearch applicationEnd{ApplicationEnd};
    SeparatorSearch favouriteEnd{FavouriteEnd};
};

const PlaintextSearches& searches()
{
    static const PlaintextSearches instance;
    return instance;
}

}  // namespace

std::string makeRepositoryIdentifier()
{
    std::string identifier(15, '0');
    for (char& digit : identifier)
        digit = static_cast<char>('0' + SecureRandom::below(10));
    return identifier;
}

PasswordMap::PasswordMap(std::string filePath, int encryptionType)
    : filePath_(std::move(filePath)), identifier_(makeRepositoryIdentifier()), encryptionType_(encryptionType)
{
}

void PasswordMap::setPathAndType(std::string filePath, int encryptionType)
{
    filePath_ = std::move(filePath);
    encryptionType_ = encryptionType;
}

void PasswordMap::regenerateIdentifier()
{
    identifier_ = makeRepositoryIdentifier();
}

void PasswordMap::setFavourites(const std::vector<std::string>& names)
{
    favourites_ = names;
}

std::string PasswordMap::packValues(const ApplicationValues& v)
{
    std::string packed;
    packed.reserve(v.username.size() + v.password.size() + v.note.size() + v.url.size() +
                   v.expiration.size() + v.extraPassword.size() + 100);
    packed.append(v.username).append(UsernameEnd);
    packed.append(v.password).append(PasswordEnd);
    packed.append(v.note).append(NoteEnd);
    packed.append(v.url).append(UrlEnd);
    packed.append(v.expiration).append(ExpirationEnd);
    packed.append(v.extraPassword);
    return packed;
}

ApplicationValues PasswordMap::unpackValues(const std::string& packed)
{
    // Older files lack the last separators: the URL, or else the expiration, then runs to the end.
    ApplicationValues values;
    std::string_view rest = packed;
    values.username = takeUntil(rest, UsernameEnd);
    values.password = takeUntil(rest, PasswordEnd);
    values.note = takeUntil(rest, NoteEnd);
    values.url = takeUntil(rest, UrlEnd);
    values.expiration = takeUntil(rest, ExpirationEnd);
    values.extraPassword = rest;
    return values;
}

bool PasswordMap::addApplication(const std::string& name, const ApplicationValues& values)
{
    if (name.empty())
        return false;
    table_.try_emplace(name, packValues(values));
    return true;
}

void PasswordMap::setApplication(const std::string& name, const ApplicationValues& values)
{
    if (!name.empty())
        table_[name] = packValues(values);
}

ApplicationValues PasswordMap::getApplication(const std::string& name) const
{
    auto found = table_.find(name);
    if (name.empty() || found == table_.end())
        return {};
    return unpackValues(found->second);
}

int PasswordMap::deleteApplication(const std::string& name)
{
    return table_.erase(name) == 1 ? 1 : 0;
}

std::vector<std::string> PasswordMap::names() const
{
    std::vector<std::string> result;
    result.reserve(table_.size());
    for (const auto& entry : table_)
        result.emplace_back(entry.first);
    return result;
}

UrlMatch PasswordMap::findByUrl(const std::string& text) const
{
    for (const auto& [name, packed] : table_) {
        ApplicationValues values = unpackValues(packed);
        if (values.url.find(text) != std::string::npos)
            return {std::string(name), values.username, values.password, values.extraPassword};
    }
    return {};
}

std::string PasswordMap::buildPlaintext() const
{
    std::string text;
    size_t size = 100 + passphrase_.size() + treeText_.size();
    for (const auto& [name, packed] : table_)
        size += name.size() + packed.size() + UsernameOpen.size() + ApplicationEnd.size();
    for (const auto& favourite : favourites_)
        size += favourite.size() + FavouriteEnd.size();
    text.reserve(size);

    text.append(lockFlag_ ? LockWordOn : LockWordOff).append(identifier_);
    text.append(PassphraseOpen).append(passphrase_).append(ApplicationsBegin);
    for (const auto& [name, packed] : table_)
        text.append(std::string_view(name)).append(UsernameOpen).append(std::string_view(packed)).append(ApplicationEnd);
    text.append(FavouritesBegin);
    for (const auto& favourite : favourites_)
        text.append(favourite).append(FavouriteEnd);
    text.append(TreeBegin).append(treeText_);
    return text;
}

bool PasswordMap::save(bool encrypt, const std::string& textPath, const std::string& targetPath)
{
    if (passphrase_.empty() && textPath.empty() && !encrypt)
        return false;
    lastSerialisation_ = buildPlaintext();
    if (!encrypt)
        return writeTextModel(textPath, filePath_, lastSerialisation_);
    const std::string& target = targetPath.empty() ? filePath_ : targetPath;
    return Encrypt(target, encryptionType_).encryptToFile(passphrase_, lastSerialisation_);
}

std::string PasswordMap::load(const std::string& passphrase, bool fromMemory)
{
    std::string plaintext;
    if (fromMemory) {
        plaintext.append(lockFlag_ ? LockWordOn : LockWordOff).append(identifier_);
        plaintext.append(PassphraseOpen).append(passphrase).append(lastSerialisation_);
    } else {
        plaintext = Encrypt(filePath_, encryptionType_).decryptFromFile(passphrase);
    }
    return parsePlaintext(std::move(plaintext));
}

bool PasswordMap::importTextModel(const std::string& path)
{
    const auto model = readTextModelFile(path);
    if (!model)
        return false;
    auto serialisation = parseTextModel(*model);
    if (!serialisation)
        return false;
    lastSerialisation_ = std::move(*serialisation);
    return load(passphrase_, true) != ErrorMarker;
}

std::string PasswordMap::parsePlaintext(std::string plaintext)
{
    // The envelope hands over a zero-terminated string.
    if (const size_t zero = plaintext.find('\0'); zero != std::string::npos)
        plaintext.resize(zero);
    if (isLegacyPlaintext(plaintext))
        plaintext = convertLegacyPlaintext(plaintext);

    // The first place of each required separator, found once; the steps below start from them.
    const PlaintextSearches& search = searches();
    std::string_view text = plaintext;
    const size_t applicationsAt = search.applicationsBegin.find(text);
    const size_t treeAtFirst = search.treeBegin.find(text);
    const size_t favouritesAtFirst = search.favouritesBegin.find(text);
    if (applicationsAt == std::string_view::npos || treeAtFirst == std::string_view::npos ||
        favouritesAtFirst == std::string_view::npos)
        return ErrorMarker;

    // Header: lock word and identifier before the passphrase tag.
    size_t start = 0;
    if (const size_t tag = text.find(PassphraseOpen); tag == std::string_view::npos) {
        lockFlag_ = false;
    } else {
        const std::string_view header = text.substr(0, tag);
        start = tag + PassphraseOpen.size();
        if (const size_t on = header.find(LockWordOn); on != std::string_view::npos) {
            lockFlag_ = true;
            identifier_ = header.substr(on + LockWordOn.size());
        } else if (const size_t off = header.find(LockWordOff); off != std::string_view::npos) {
            lockFlag_ = false;
            identifier_ = header.substr(off + LockWordOff.size());
        } else {
            lockFlag_ = false;
        }
    }

    // A separator's first place after `from`: the one found above when it lies there, else
    // a search from there.
    const auto firstFrom = [&text](const SeparatorSearch& separator, size_t found, size_t from) {
        return found != std::string_view::npos && found >= from ? found : separator.find(text, from);
    };
    const size_t passphraseEnd = firstFrom(search.applicationsBegin, applicationsAt, start);
    std::string recordedPassphrase(text.substr(start, passphraseEnd - start));
    lastSerialisation_.assign(text.substr(start));
    passphrase_ = recordedPassphrase;

    const size_t applicationsStart = passphraseEnd == std::string_view::npos ? text.size() : passphraseEnd + ApplicationsBegin.size();
    size_t end = text.size();
    const size_t treeAt = firstFrom(search.treeBegin, treeAtFirst, applicationsStart);
    if (treeAt != std::string_view::npos) {
        treeText_.assign(text.substr(treeAt + TreeBegin.size()));
        end = treeAt;
    } else {
        treeText_.clear();
    }

    std::string_view favouritesPart;
    size_t favouritesAt = firstFrom(search.favouritesBegin, favouritesAtFirst, applicationsStart);
    if (favouritesAt != std::string_view::npos && favouritesAt + FavouritesBegin.size() <= end) {
        favouritesPart = text.substr(favouritesAt + FavouritesBegin.size(), end - favouritesAt - FavouritesBegin.size());
        end = favouritesAt;
    }
    favourites_.clear();
    while (!favouritesPart.empty())
        favourites_.emplace_back(takeUntil(favouritesPart, search.favouriteEnd));

    std::string_view applications = applicationsStart < end ? text.substr(applicationsStart, end - applicationsStart) : std::string_view();
    table_.clear();
    while (!applications.empty()) {
        std::string_view entry = takeUntil(applications, search.applicationEnd);
        const std::string_view name = takeUntil(entry, UsernameOpen);
        // Saved files list the names in table order, so the end is the right place to insert.
        table_.insert_or_assign(table_.end(), std::string(name), std::string(entry));
    }
    return recordedPassphrase;
}

}  // namespace kestrova
