// The loader against a literal reading of the plaintext layout: every step done with plain
// searches and erasures from the front, on plaintexts made of separators, pieces of them and
// short words, so that separators turn up in every place and order.
#include "repository/PasswordMap.h"
#include "repository/RepositoryFormat.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>

using kestrova::PasswordMap;
using namespace kestrova::format;

namespace {

constexpr size_t NotFound = std::string::npos;

// What the literal reading predicts the loader leaves in the map: the header's lock flag and
// identifier, the passphrase, the text kept as the last serialisation, the favourites, the tree
// text, and each entry's name mapped to the packed rest of that entry.
struct Expected {
    bool lockFlag = false;
    std::string identifier;
    std::string passphrase;
    std::string serialisation;
    std::vector<std::string> favourites;
    std::string tree;
    std::map<std::string, std::string> table;
};

// Cuts `text` at the first `separator`: returns what precedes it and erases it with the separator.
std::string cutFront(std::string& text, std::string_view separator)
{
    const size_t found = text.find(separator);
    std::string head = text.substr(0, found);
    // With no separator left, substr takes everything and the whole text is erased, so the loops
    // below always end; "a|b" cut at "|" returns "a" and leaves "b", while "ab" returns "ab" and
    // leaves nothing.
    text.erase(0, found == NotFound ? NotFound : found + separator.size());
    return head;
}

// Gives nullopt when the text is no repository; identifierBefore is what the map held, and it
// stays unless the header carries a lock word.
std::optional<Expected> readLiterally(std::string text, const std::string& identifierBefore)
{
    // Truncation comes first, so a legacy mark or a separator after the first zero byte counts for
    // nothing.
    if (const size_t zero = text.find('\0'); zero != NotFound)
        text.resize(zero);
    if (text.find("\xB0\xB0\xB0") != NotFound)
        text = convertLegacyPlaintext(text);
    // Each of these three separators must appear somewhere, even if only in the header, or the
    // text is not a repository.
    for (std::string_view required : {ApplicationsBegin, TreeBegin, FavouritesBegin})
        if (text.find(required) == NotFound)
            return std::nullopt;

    Expected expected;
    expected.identifier = identifierBefore;
    // The header is whatever precedes the passphrase tag; the on-word is tried before the
    // off-word, so a header with both sets the flag, and the identifier is everything after the
    // word found; with neither word it stays as before.
    if (const size_t tag = text.find(PassphraseOpen); tag != NotFound) {
        const std::string header = text.substr(0, tag);
        text.erase(0, tag + PassphraseOpen.size());
        if (const size_t on = header.find(LockWordOn); on != NotFound) {
            expected.lockFlag = true;
            expected.identifier = header.substr(on + LockWordOn.size());
        } else if (const size_t off = header.find(LockWordOff); off != NotFound) {
            expected.identifier = header.substr(off + LockWordOff.size());
        }
    }
    // The last serialisation is everything after the passphrase tag, or the whole truncated text
    // when there is no tag.
    expected.serialisation = text;
    // If ApplicationsBegin was only in the header, the whole remainder becomes the passphrase and
    // text is left empty, so no tree, favourites or entries follow.
    expected.passphrase = cutFront(text, ApplicationsBegin);
    // The tree is cut first, at its first separator, so anything after it, a favourites separator
    // included, belongs to the tree text.
    if (const size_t tree = text.find(TreeBegin); tree != NotFound) {
        expected.tree = text.substr(tree + TreeBegin.size());
        text.resize(tree);
    }
    if (const size_t favourites = text.find(FavouritesBegin); favourites != NotFound) {
        std::string part = text.substr(favourites + FavouritesBegin.size());
        text.resize(favourites);
        // A last favourite without FavouriteEnd still counts, and two FavouriteEnds in a row give
        // an empty name; "N1" FavouriteEnd "N2" yields N1 and N2.
        while (!part.empty())
            expected.favourites.push_back(cutFront(part, FavouriteEnd));
    }
    // An entry lacking UsernameOpen becomes a name with an empty value, one starting with it gets
    // the empty name, and a later entry of the same name overwrites the earlier.
    while (!text.empty()) {
        std::string entry = cutFront(text, ApplicationEnd);
        const std::string name = cutFront(entry, UsernameOpen);
        expected.table[name] = entry;
    }
    return expected;
}

std::string randomPlaintext(std::mt19937& random)
{
    // Separators whole and split into halves, so partial separators land next to whole ones.
    static const std::vector<std::string> tokens = [] {
        std::vector<std::string> all{"A", "B", "pw", "x", "tree", "\xB0", "$$$", "&&&", "(((", "TTT",
                                     std::string(1, '\0'), "filelock", "nofile", "12345"};
        for (std::string_view separator : {PassphraseOpen, ApplicationsBegin, UsernameOpen, ApplicationEnd,
                                           FavouritesBegin, FavouriteEnd, TreeBegin, UsernameEnd, ExpirationEnd}) {
            all.emplace_back(separator);
            all.emplace_back(separator.substr(0, separator.size() / 2));
            all.emplace_back(separator.substr(separator.size() / 2));
        }
        return all;
    }();
    // Mostly the real order of the pieces, so that whole repositories are common; sometimes any order.
    std::string text = random() % 2 ? "nofile123" : "";
    text += std::string(PassphraseOpen) + "pw" + std::string(ApplicationsBegin);
    if (random() % 4 == 0)
        text.clear();
    // Up to 29 pieces; two in three are well-formed entries over five names, so duplicate names
    // are common.
    const size_t count = random() % 30;
    for (size_t i = 0; i < count; ++i) {
        if (random() % 3 == 0)
            text += tokens[random() % tokens.size()];
        else
            text += "N" + std::to_string(random() % 5) + std::string(UsernameOpen) + "v" + std::string(ApplicationEnd);
    }
    // Four times in five a favourites section, sometimes with two favourites and a stray token
    // after them; the tree follows four times in five too.
    if (random() % 5 != 0) {
        text += FavouritesBegin;
        if (random() % 2)
            text += "N1" + std::string(FavouriteEnd) + "N2";
        if (random() % 3 == 0)
            text += tokens[random() % tokens.size()];
    }
    if (random() % 5 != 0)
        text += std::string(TreeBegin) + "tree" + tokens[random() % tokens.size()];
    return text;
}

}  // namespace

TEST(PlaintextParser, ReadsEveryPlaintextAsTheLiteralStepsDo)
{
    // A fixed seed keeps every run on the same 5000 plaintexts.
    std::mt19937 random(1212);
    int repositories = 0;
    for (int round = 0; round < 5000; ++round) {
        const std::string plaintext = randomPlaintext(random);
        PasswordMap map;
        map.setPassphrase("before");
        map.addApplication("Before", {"u", "p", "", "", "", ""});
        // Recorded so that a rejected plaintext can be shown to leave the map unchanged.
        const std::string plaintextBefore(map.buildPlaintext().view());
        // Given the map's identifier, because a header without a lock word keeps it.
        const std::optional<Expected> expected = readLiterally(plaintext, map.identifier());

        const kestrova::LoadResult result = map.parsePlaintext(plaintext);
        if (!expected) {
            ASSERT_FALSE(result.isRepository()) << plaintext;
            ASSERT_EQ(map.buildPlaintext(), plaintextBefore) << plaintext;
            continue;
        }
        ++repositories;
        ASSERT_EQ(result.storedPassphrase, expected->passphrase) << plaintext;
        ASSERT_EQ(map.passphrase(), expected->passphrase) << plaintext;
        ASSERT_EQ(map.lockFlag(), expected->lockFlag) << plaintext;
        ASSERT_EQ(map.identifier(), expected->identifier) << plaintext;
        ASSERT_EQ(map.lastSerialisation(), expected->serialisation) << plaintext;
        ASSERT_EQ(map.favourites(), expected->favourites) << plaintext;
        ASSERT_EQ(map.treeText(), expected->tree) << plaintext;
        // The table, packed values included (a nameless entry too), as the next save writes it.
        std::string saved = std::string(expected->lockFlag ? LockWordOn : LockWordOff) + expected->identifier +
                            std::string(PassphraseOpen) + expected->passphrase + std::string(ApplicationsBegin);
        // The expected table is a std::map, so the save must write entries in name order, each
        // followed by ApplicationEnd.
        for (const auto& [name, packed] : expected->table)
            saved += name + std::string(UsernameOpen) + packed + std::string(ApplicationEnd);
        // Both section separators are written even when their sections are empty, and every
        // favourite, the last included, ends with FavouriteEnd.
        saved += FavouritesBegin;
        for (const std::string& favourite : expected->favourites)
            saved += favourite + std::string(FavouriteEnd);
        saved += std::string(TreeBegin) + expected->tree;
        ASSERT_EQ(map.buildPlaintext(), saved) << plaintext;
    }
    // Both outcomes must be well represented for the comparison to mean something.
    EXPECT_GT(repositories, 1000);
    EXPECT_LT(repositories, 4500);
}
