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
        result.push_back(entry.first);
    return result;
}

UrlMatch PasswordMap::findByUrl(const std::string& text) const
{
    for (const auto& [name, packed] : table_) {
        ApplicationValues values = unpackValues(packed);
        if (values.url.find(text) != std::string::npos)
            return {name, values.username, values.password, values.extraPassword};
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
        text.append(name).append(UsernameOpen).append(packed).append(ApplicationEnd);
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

    const PlaintextSearches& search = searches();
    std::string_view text = plaintext;
    if (search.applicationsBegin.find(text) == std::string_view::npos ||
        search.treeBegin.find(text) == std::string_view::npos ||
        search.favouritesBegin.find(text) == std::string_view::npos)
        return ErrorMarker;

    // Header: lock word and identifier before the passphrase tag.
    if (const size_t tag = text.find(PassphraseOpen); tag == std::string_view::npos) {
        lockFlag_ = false;
    } else {
        const std::string_view header = text.substr(0, tag);
        text.remove_prefix(tag + PassphraseOpen.size());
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

    lastSerialisation_ = text;
    const std::string recordedPassphrase(takeUntil(text, search.applicationsBegin));
    passphrase_ = recordedPassphrase;

    const size_t treeAt = search.treeBegin.find(text);
    treeText_ = treeAt == std::string_view::npos ? std::string() : std::string(text.substr(treeAt + TreeBegin.size()));
    text = text.substr(0, treeAt);

    const size_t favouritesAt = search.favouritesBegin.find(text);
    std::string_view favouritesPart;
    if (favouritesAt != std::string_view::npos) {
        favouritesPart = text.substr(favouritesAt + FavouritesBegin.size());
        text = text.substr(0, favouritesAt);
    }
    favourites_.clear();
    while (!favouritesPart.empty())
        favourites_.emplace_back(takeUntil(favouritesPart, search.favouriteEnd));

    table_.clear();
    while (!text.empty()) {
        std::string_view entry = takeUntil(text, search.applicationEnd);
        std::string_view name = takeUntil(entry, UsernameOpen);
        // Saved files list the names in table order, so the end is the right place to insert.
        table_.insert_or_assign(table_.end(), std::string(name), std::string(entry));
    }
    return recordedPassphrase;
}

}  // namespace kestrova
