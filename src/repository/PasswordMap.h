#pragma once

#include "repository/ApplicationTable.h"
#include "repository/Cipher.h"
#include "repository/GroupTree.h"
#include "repository/SecureBuffer.h"
#include "repository/XChaChaForm.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The six values of one application besides its name.
struct ApplicationValues {
    std::string username;
    std::string password;
    std::string note;
    std::string url;
    std::string expiration;
    std::string extraPassword;

    bool operator==(const ApplicationValues&) const = default;
};

// What findByUrl and findFirstUrl report about the first application whose URL matches.
struct UrlMatch {
    std::string name;
    std::string username;
    std::string password;
    std::string extraPassword;
};

// What loading a repository found: the passphrase recorded in it, or nothing when the plaintext
// is not a repository (the repository in memory is then left as it was).
struct LoadResult {
    std::optional<SecureBuffer> storedPassphrase;

    bool isRepository() const { return storedPassphrase.has_value(); }
    // A repository that records `passphrase`: what a login checks.
    bool records(std::string_view passphrase) const { return storedPassphrase && *storedPassphrase == passphrase; }
};

// The repository held in memory: the application table (ordered by the names' bytes as unsigned
// values), the favourites, the group tree and the header values stored with the file.
//
// The repository is the one owner of its group tree and favourites: the windows show them and
// change them here, and their stored text is written only when the repository is saved.
//
// The passphrase and the plaintext the table views are kept in secure buffers (SecureBuffer.h).
class PasswordMap {
public:
    // The favourites hold at most this many names: a new application becomes a favourite only
    // while there is room.
    static constexpr std::size_t MaxFavourites = 20;

    PasswordMap(std::string filePath = "", Cipher cipher = Cipher::TripleDes);

    // Header
    void setPathAndCipher(std::string filePath, Cipher cipher);
    const std::string& filePath() const { return filePath_; }
    Cipher cipher() const { return cipher_; }
    // The key derivation cost of saves in the sealed form (XChaCha); the standard one unless set.
    void setKeyDerivationCost(KeyDerivationCost cost) { keyDerivationCost_ = cost; }
    std::string_view passphrase() const { return passphrase_; }
    void setPassphrase(std::string_view passphrase) { passphrase_ = passphrase; }
    const std::string& identifier() const { return identifier_; }
    void regenerateIdentifier();
    bool lockFlag() const { return lockFlag_; }
    void setLockFlag(bool on) { lockFlag_ = on; }

    // The group tree, read from the stored tree text on first use. Until somebody changes it the
    // stored text stays as it was read, and saving writes it back byte for byte.
    const GroupTree& groupTree() const;
    // The group tree to change: from here on the tree is the truth and saving writes its text.
    GroupTree& changeGroupTree();
    // Whether the stored tree text reads whole (the nodes before a faulty line are kept). A tree
    // that has been changed counts as whole: it is what the user sees.
    GroupTree::ReadResult treeReadResult() const;
    // The tree in its text form, as saving writes it.
    std::string treeText() const;
    void setTreeText(std::string text);

    const std::vector<std::string>& favourites() const { return favourites_; }
    void setFavourites(const std::vector<std::string>& names);
    // Appends `name` while the favourites hold fewer than MaxFavourites names; false when full.
    bool addFavourite(const std::string& name);
    // Takes every favourite named `name` out.
    void removeFavourite(const std::string& name);
    std::string_view lastSerialisation() const { return lastSerialisation_; }
    // The whole plaintext last loaded or saved (or built by an export), shared, not copied.
    std::shared_ptr<const SecureBuffer> serialisedText() const { return serialisedText_; }
    void setLastSerialisation(SecureBuffer text);
    int entryCount() const { return static_cast<int>(table_.size()); }

    // Applications
    bool addApplication(const std::string& name, const ApplicationValues& values);
    void setApplication(const std::string& name, const ApplicationValues& values);
    ApplicationValues getApplication(const std::string& name) const;
    bool hasApplication(const std::string& name) const { return table_.contains(name); }
    int deleteApplication(const std::string& name);
    std::vector<std::string> names() const;
    // Calls `visit` with every name in table order, as views that last until the table changes:
    // a listing of a large repository needs no copy of its names.
    void forEachName(const std::function<void(std::string_view name)>& visit) const;
    // The first application, in name order, whose URL contains `text` (case-sensitive).
    UrlMatch findByUrl(const std::string& text) const;
    // The first application, in name order, whose URL the predicate accepts.
    UrlMatch findFirstUrl(const std::function<bool(std::string_view url)>& accepts) const;

    // Persistence. save encrypts the repository into its file, saveTo into another one (Save As,
    // a backup) without changing the repository's path.
    bool save() { return saveTo(filePath_); }
    bool saveTo(const std::string& targetPath);
    // Decrypts the repository's file with `passphrase` and reads it. Throws DecryptionError for a
    // TripleDES or sealed file that fails its checks. A repository read from a sealed file keeps
    // the sealed form (its cipher becomes XChaCha), so that saving it never weakens it unasked.
    LoadResult load(std::string_view passphrase);

    // The text model (see TextModel.h) of the repository written to `path`; false when it cannot
    // be written or there is neither a path nor a passphrase.
    bool exportTextModel(const std::string& path);
    // Replaces table, favourites and tree by what a model file holds; false when the file cannot
    // be read, has no application list, does not convert into a repository or holds a tree that
    // cannot be read whole (a line without its image field); a refused tree changes nothing.
    bool importTextModel(const std::string& path);

    // The plaintext that save writes, built from the current members.
    SecureBuffer buildPlaintext() const;
    // Parses a plaintext into the members (nothing changes when it is not a repository).
    LoadResult parsePlaintext(SecureBuffer plaintext);

    static std::string packValues(const ApplicationValues& values);
    static ApplicationValues unpackValues(std::string_view packed);

private:
    // Builds the plaintext, which becomes the last serialisation that the table views.
    const SecureBuffer& serialise();
    // Builds the plaintext into `text`; `entries` (when given) receives views of each
    // application's name and packed value in it.
    void buildPlaintext(SecureBuffer& text, ApplicationTable::Listing* entries) const;
    // Takes `text`, a view into `owner`, as the stored tree text.
    void adoptTreeText(std::shared_ptr<const SecureBuffer> owner, std::string_view text);

    ApplicationTable table_;
    SecureBuffer passphrase_;
    std::vector<std::string> favourites_;
    // The stored tree text, read into tree_ on first use; once the tree has been changed, tree_
    // alone holds the truth. tree_ lives as long as the repository, so views may keep its address.
    // The stored text is a view into a text that treeTextOwner_ shares: the plaintext it was loaded
    // from or saved into (so that a large tree is not copied), or a text set on its own.
    enum class TreeSource { StoredText, ReadFromText, Changed };
    std::shared_ptr<const SecureBuffer> treeTextOwner_;
    std::string_view treeText_;
    mutable GroupTree tree_;
    mutable TreeSource treeSource_ = TreeSource::StoredText;
    mutable GroupTree::ReadResult treeRead_ = GroupTree::ReadResult::Ok;
    std::string filePath_;
    // The last serialisation is a view into a text shared with the table, which views the same
    // plaintext for its applications.
    std::shared_ptr<const SecureBuffer> serialisedText_;
    std::string_view lastSerialisation_;
    bool lockFlag_ = false;
    std::string identifier_;
    Cipher cipher_ = Cipher::TripleDes;
    KeyDerivationCost keyDerivationCost_ = KeyDerivationCost::standard();
};

// A fresh 15-digit repository identifier drawn from the secure random source.
std::string makeRepositoryIdentifier();

}  // namespace kestrova
