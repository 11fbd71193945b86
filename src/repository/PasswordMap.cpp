/*
 * Keeps the repository in memory and converts it to and from its plaintext. Each application is
 * held in the table as one packed string of its six values joined by separators. After a load or a
 * save, the table, the last serialisation and, unless the tree was changed, the stored tree text
 * are all views into one plaintext buffer, kept alive by shared pointers. The group tree is read
 * from its stored text only when first asked for; after changeGroupTree, every build writes the
 * tree out anew. Loading decrypts, normalises and parses a plaintext, and saving builds one, hands
 * it to the table, then encrypts it.
 */
#include "repository/PasswordMap.h"

#include "repository/Encrypt.h"
#include "repository/FileIO.h"
#include "repository/PlaintextParser.h"
#include "repository/RepositoryFormat.h"
#include "repository/SecureRandom.h"
#include "repository/TextModel.h"

#include <string_view>

namespace kestrova {

using namespace format;

namespace {

// The plaintext as the parser takes it: cut at its first zero byte (the envelope hands over a
// zero-terminated string) and converted from the older format.
SecureBuffer usablePlaintext(SecureBuffer plaintext)
{
    const PlaintextExtent extent = measurePlaintext(plaintext);
    plaintext.resize(extent.length);
    if (extent.legacy) {
        std::string converted = convertLegacyPlaintext(plaintext);
        plaintext = SecureBuffer::takeFrom(converted);
    }
    return plaintext;
}

}  // namespace

std::string makeRepositoryIdentifier()
{
    // The '0' fill is overwritten: each of the 15 characters becomes '0' plus a draw below 10, so
    // a draw of 7 gives '7'.
    std::string identifier(15, '0');
    for (char& digit : identifier)
        digit = static_cast<char>('0' + SecureRandom::below(10));
    return identifier;
}

PasswordMap::PasswordMap(std::string filePath, Cipher cipher)
    : filePath_(std::move(filePath)), identifier_(makeRepositoryIdentifier()), cipher_(cipher)
{
}

void PasswordMap::setPathAndCipher(std::string filePath, Cipher cipher)
{
    filePath_ = std::move(filePath);
    cipher_ = cipher;
}

void PasswordMap::regenerateIdentifier()
{
    identifier_ = makeRepositoryIdentifier();
}

void PasswordMap::setFavourites(const std::vector<std::string>& names)
{
    favourites_ = names;
}

bool PasswordMap::addFavourite(const std::string& name)
{
    // Names are not checked for duplicates, so a name added twice is stored twice. The 21st add
    // returns false and leaves the list unchanged.
    if (favourites_.size() >= MaxFavourites)
        return false;
    favourites_.push_back(name);
    return true;
}

void PasswordMap::removeFavourite(const std::string& name)
{
    std::erase(favourites_, name);
}

const GroupTree& PasswordMap::groupTree() const
{
    // The text is read only once. A partial read is remembered in treeRead_, and the nodes read
    // before the faulty line are still returned.
    if (treeSource_ == TreeSource::StoredText) {
        treeRead_ = tree_.readTreeText(treeText_);
        treeSource_ = TreeSource::ReadFromText;
    }
    return tree_;
}

GroupTree& PasswordMap::changeGroupTree()
{
    // Reading first means the caller edits the loaded tree. Otherwise it would edit an empty tree,
    // and the stored text dropped below would be lost.
    groupTree();
    treeSource_ = TreeSource::Changed;
    treeRead_ = GroupTree::ReadResult::Ok;
    treeTextOwner_.reset();
    treeText_ = {};
    return tree_;
}

GroupTree::ReadResult PasswordMap::treeReadResult() const
{
    groupTree();
    return treeRead_;
}

std::string PasswordMap::treeText() const
{
    // An unchanged tree gives back its stored bytes even after they were read, so a save does not
    // reformat it.
    return treeSource_ == TreeSource::Changed ? tree_.writeTreeText() : std::string(treeText_);
}

void PasswordMap::setTreeText(std::string text)
{
    // The copy gets a shared owner, so the view handed on stays valid for as long as the tree text
    // is kept.
    auto owner = std::make_shared<const SecureBuffer>(text);
    const std::string_view view = *owner;
    adoptTreeText(std::move(owner), view);
}

void PasswordMap::adoptTreeText(std::shared_ptr<const SecureBuffer> owner, std::string_view text)
{
    treeTextOwner_ = std::move(owner);
    treeText_ = text;
    treeSource_ = TreeSource::StoredText;
    treeRead_ = GroupTree::ReadResult::Ok;
    // Clearing makes the next groupTree call read the new text, not return nodes of the old one.
    tree_.clear();
}

std::string PasswordMap::packValues(const ApplicationValues& v)
{
    std::string packed;
    packed.reserve(v.username.size() + v.password.size() + v.note.size() + v.url.size() +
                   v.expiration.size() + v.extraPassword.size() + 100);
    // Each value but the last is closed by its own separator in a fixed order. The extra password
    // has none, so unpackValues takes whatever is left as that value.
    packed.append(v.username).append(UsernameEnd);
    packed.append(v.password).append(PasswordEnd);
    packed.append(v.note).append(NoteEnd);
    packed.append(v.url).append(UrlEnd);
    packed.append(v.expiration).append(ExpirationEnd);
    packed.append(v.extraPassword);
    return packed;
}

ApplicationValues PasswordMap::unpackValues(std::string_view packed)
{
    // Older files lack the last separators: the URL, or else the expiration, then runs to the end.
    ApplicationValues values;
    std::string_view rest = packed;
    // Fields are taken in the order packValues wrote them.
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
    // An empty name is refused here. setApplication ignores it silently, and getApplication
    // answers it with empty values without a lookup.
    if (name.empty())
        return false;
    table_.insert(name, packValues(values));
    return true;
}

void PasswordMap::setApplication(const std::string& name, const ApplicationValues& values)
{
    if (!name.empty())
        table_.assign(name, packValues(values));
}

ApplicationValues PasswordMap::getApplication(const std::string& name) const
{
    const auto packed = name.empty() ? std::nullopt : table_.find(name);
    // A missing name also gives all-empty values, which look the same as a stored application
    // whose values are all empty.
    return packed ? unpackValues(*packed) : ApplicationValues{};
}

int PasswordMap::deleteApplication(const std::string& name)
{
    return table_.erase(name) ? 1 : 0;
}

std::vector<std::string> PasswordMap::names() const
{
    std::vector<std::string> result;
    result.reserve(table_.size());
    // Returning true keeps the walk going. findFirstUrl returns false to stop at its first match.
    table_.forEach([&result](std::string_view name, std::string_view) {
        result.emplace_back(name);
        return true;
    });
    return result;
}

void PasswordMap::forEachName(const std::function<void(std::string_view name)>& visit) const
{
    table_.forEach([&visit](std::string_view name, std::string_view) {
        visit(name);
        return true;
    });
}

UrlMatch PasswordMap::findByUrl(const std::string& text) const
{
    // An empty `text` is found at position 0 of any URL, so it matches the first application in
    // name order.
    return findFirstUrl([&text](std::string_view url) { return url.find(text) != std::string_view::npos; });
}

UrlMatch PasswordMap::findFirstUrl(const std::function<bool(std::string_view url)>& accepts) const
{
    // When nothing matches, every field of the result stays empty.
    UrlMatch match;
    table_.forEach([&](std::string_view name, std::string_view packed) {
        ApplicationValues values = unpackValues(packed);
        if (!accepts(values.url))
            return true;
        match = {std::string(name), values.username, values.password, values.extraPassword};
        return false;
    });
    return match;
}

void PasswordMap::setLastSerialisation(SecureBuffer text)
{
    serialisedText_ = std::make_shared<const SecureBuffer>(std::move(text));
    lastSerialisation_ = *serialisedText_;
}

SecureBuffer PasswordMap::buildPlaintext() const
{
    SecureBuffer text;
    buildPlaintext(text, nullptr);
    return text;
}

void PasswordMap::buildPlaintext(SecureBuffer& text, ApplicationTable::Listing* entries) const
{
    text.resize(0);
    // The written tree is held in a local so the view below stays valid until the tree is
    // appended.
    const std::string changedTree = treeSource_ == TreeSource::Changed ? tree_.writeTreeText() : std::string();
    const std::string_view tree = treeSource_ == TreeSource::Changed ? std::string_view(changedTree) : treeText_;
    // Entry and favourite sizes are exact; the 100 bytes cover the lock word, the identifier and
    // the fixed separators.
    size_t size = 100 + passphrase_.size() + tree.size();
    table_.forEach([&size](std::string_view name, std::string_view packed) {
        size += name.size() + packed.size() + UsernameOpen.size() + ApplicationEnd.size();
        return true;
    });
    for (const auto& favourite : favourites_)
        size += favourite.size() + FavouriteEnd.size();
    text.reserve(size);

    // Offsets first: the views are made once the text has its final place.
    struct Placement {
        size_t name, nameSize, packed, packedSize;
    };
    std::vector<Placement> placements;
    if (entries)
        placements.reserve(table_.size());

    // The order is: lock word, identifier, passphrase, applications, favourites, then the tree.
    // serialise relies on the tree coming last.
    text.append(lockFlag_ ? LockWordOn : LockWordOff).append(identifier_);
    text.append(PassphraseOpen).append(passphrase_).append(ApplicationsBegin);
    table_.forEach([&](std::string_view name, std::string_view packed) {
        const size_t at = text.size();
        text.append(name).append(UsernameOpen).append(packed).append(ApplicationEnd);
        if (entries)
            placements.push_back({at, name.size(), at + name.size() + UsernameOpen.size(), packed.size()});
        return true;
    });
    text.append(FavouritesBegin);
    for (const auto& favourite : favourites_)
        text.append(favourite).append(FavouriteEnd);
    text.append(TreeBegin).append(tree);

    if (entries) {
        // Views are made only after the last append, so a reallocation while building cannot leave
        // them pointing at freed memory.
        entries->reserve(placements.size());
        for (const Placement& place : placements)
            entries->append(std::string_view(text).substr(place.name, place.nameSize),
                            std::string_view(text).substr(place.packed, place.packedSize));
    }
}

const SecureBuffer& PasswordMap::serialise()
{
    // The new plaintext becomes the last serialisation, and the table is folded into it.
    auto plaintext = std::make_shared<SecureBuffer>();
    ApplicationTable::Listing entries;
    // The build reads the table's current views, which may point into the previous plaintext. The
    // table takes the new one only once the build is done.
    buildPlaintext(*plaintext, &entries);
    table_.adopt(plaintext, std::move(entries));
    serialisedText_ = plaintext;
    lastSerialisation_ = *plaintext;
    // The stored tree text ends the new plaintext: it is viewed there, and the text it was in
    // before is let go.
    if (treeSource_ != TreeSource::Changed) {
        // Because the tree text ends the plaintext, it is the last treeText_.size() bytes. In a
        // 500-byte plaintext with a 120-byte tree, the view starts at 380.
        treeText_ = std::string_view(*plaintext).substr(plaintext->size() - treeText_.size());
        // Replacing the owner lets the previous plaintext go once nothing else shares it.
        treeTextOwner_ = plaintext;
    }
    return *plaintext;
}

bool PasswordMap::saveTo(const std::string& targetPath)
{
    // The table moves to the new plaintext before encryption, whether or not the write succeeds.
    // filePath_ is left as it is.
    const SecureBuffer& plaintext = serialise();
    return Encrypt(targetPath, cipher_, keyDerivationCost_).encryptToFile(passphrase_, plaintext);
}

bool PasswordMap::exportTextModel(const std::string& path)
{
    // Only the case where both are empty is refused. The repository's own path is passed along
    // with the target.
    if (passphrase_.empty() && path.empty())
        return false;
    const SecureBuffer& plaintext = serialise();
    return writeTextModel(path, filePath_, plaintext);
}

LoadResult PasswordMap::load(std::string_view passphrase)
{
    const Encrypt file(filePath_, cipher_);
    // Decryption may report a different form in `form`. It is kept only when the plaintext proves
    // to be a repository, matching parsePlaintext, which changes nothing otherwise.
    Cipher form = cipher_;
    LoadResult result = parsePlaintext(file.decryptFromFile(passphrase, &form));
    if (result.isRepository())
        cipher_ = form;
    return result;
}

bool PasswordMap::importTextModel(const std::string& path)
{
    auto model = readTextModelFile(path);
    if (!model)
        return false;
    auto serialisation = parseTextModel(*model);
    // The model's text holds every password: it is wiped once converted.
    SecureBuffer::takeFrom(*model);
    if (!serialisation)
        return false;
    // The model becomes the repository as if read from a file holding the same header.
    SecureBuffer plaintext;
    // The current lock flag, identifier and passphrase head the model's text, so an import keeps
    // them.
    plaintext.append(lockFlag_ ? LockWordOn : LockWordOff).append(identifier_);
    plaintext.append(PassphraseOpen).append(passphrase_).append(*serialisation);
    // The model text is cut and converted just as a decrypted file would be, so the tree check
    // sees what the load will see.
    plaintext = usablePlaintext(std::move(plaintext));
    // A tree the loader would stop reading part way is refused before anything changes: the
    // repository would otherwise hold applications its tree cannot show or take.
    if (const auto parsed = parseRepositoryPlaintext(plaintext);
        parsed && GroupTree().readTreeText(parsed->treeText) != GroupTree::ReadResult::Ok)
        return false;
    setLastSerialisation(SecureBuffer::takeFrom(*serialisation));
    return parsePlaintext(std::move(plaintext)).isRepository();
}

LoadResult PasswordMap::parsePlaintext(SecureBuffer plaintext)
{
    plaintext = usablePlaintext(std::move(plaintext));
    // The table and the last serialisation keep views into the plaintext instead of copies.
    auto shared = std::make_shared<const SecureBuffer>(std::move(plaintext));
    // Parsing happens before any member is touched, so a plaintext that is not a repository leaves
    // the repository as it was.
    std::optional<ParsedPlaintext> parsed = parseRepositoryPlaintext(*shared);
    if (!parsed)
        return {};

    lockFlag_ = parsed->lockFlag;
    // A header with no identifier keeps the current one.
    if (parsed->identifier)
        identifier_ = *parsed->identifier;
    passphrase_ = parsed->passphrase;
    serialisedText_ = shared;
    lastSerialisation_ = parsed->serialisation;
    adoptTreeText(shared, parsed->treeText);
    // Favourites are copied into strings of their own; the other parts stay views into the shared
    // buffer.
    favourites_.assign(parsed->favourites.begin(), parsed->favourites.end());
    // The buffer is moved only in this last use, because the lines above copy the pointer and
    // would find it empty after a move.
    table_.adopt(std::move(shared), std::move(parsed->applications));
    return {passphrase_};
}

}  // namespace kestrova
