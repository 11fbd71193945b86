/*
 * Tests ApplicationTable, which adopts a loaded text with a listing of name and packed-value views
 * into it and then takes edits as an ordered table, and checks PasswordMap save and load round
 * trips with both ciphers. adoptInOrder builds that text and listing from pairs; contents walks
 * forEach, asserts strictly ascending names, and collects them into a std::map so they can be
 * compared with a reference. The randomised test replays inserts, assignments, erasures, lookups
 * and fresh adoptions against std::map.
 */
#include "repository/ApplicationTable.h"
#include "repository/Encrypt.h"
#include "repository/PasswordMap.h"
#include "support/CipherPrinter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using kestrova::ApplicationTable;
using kestrova::Cipher;
using kestrova::PasswordMap;

namespace {

using Reference = std::map<std::string, std::string>;

// A text holding the given entries one after the other, as a loaded plaintext holds them, and the
// listing of views into it.
void adoptInOrder(ApplicationTable& table, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // All views point into this one buffer, and its shared pointer is handed to adopt together
    // with them.
    auto text = std::make_shared<kestrova::SecureBuffer>();
    for (const auto& [name, packed] : entries)
        text->append(name).append(packed);
    ApplicationTable::Listing listing;
    // at is the running offset: for {"b","1"},{"a","2"} the text is "b1a2", with views [0,1) and
    // [1,2), then [2,3) and [3,4).
    size_t at = 0;
    for (const auto& [name, packed] : entries) {
        listing.append(std::string_view(*text).substr(at, name.size()),
                       std::string_view(*text).substr(at + name.size(), packed.size()));
        at += name.size() + packed.size();
    }
    table.adopt(text, std::move(listing));
}

Reference contents(const ApplicationTable& table)
{
    Reference seen;
    std::string previous;
    bool first = true;
    table.forEach([&](std::string_view name, std::string_view packed) {
        // The strict comparison also fails on a name visited twice, so a duplicate in the table is
        // caught here.
        EXPECT_TRUE(first || previous < name) << "out of order: " << previous << " then " << name;
        first = false;
        previous = name;
        seen.emplace(name, packed);
        return true;
    });
    return seen;
}

}  // namespace

TEST(ApplicationTable, AnUnorderedListingIsSortedAndTheLaterOfTwoNamesWins)
{
    ApplicationTable table;
    // The two "b" entries leave "3"; the empty name sorts first, "B" before "a" by byte value, and
    // the name with high bytes sorts last; six entries give size 5.
    adoptInOrder(table, {{"b", "1"}, {"a", "2"}, {"b", "3"}, {"", "4"}, {"\xC3\xA9", "5"}, {"B", "6"}});
    EXPECT_EQ(contents(table), (Reference{{"", "4"}, {"B", "6"}, {"a", "2"}, {"b", "3"}, {"\xC3\xA9", "5"}}));
    EXPECT_EQ(table.size(), 5u);
}

TEST(ApplicationTable, ChangesAfterALoadBehaveLikeAPlainOrderedTable)
{
    // Random edits, with a fresh adoption from time to time, against std::map.
    const std::vector<std::string> names{"", "a", "b", "A", "ab", "abc", "\xC3\xA9", "zz", "a\x01", "m"};
    // The fixed seed makes a failure repeatable at the step number each assertion prints.
    std::mt19937 random(12122026);
    ApplicationTable table;
    Reference reference;
    for (int step = 0; step < 20000; ++step) {
        const std::string& name = names[random() % names.size()];
        const std::string value = "v" + std::to_string(step);
        // Of seven outcomes, erase takes two, and re-adoption happens only once in twenty picks of
        // case 5, so edits pile up between loads.
        switch (random() % 7) {
        case 0:
            // insert reports false for an existing name and leaves its value, as emplace does.
            ASSERT_EQ(table.insert(name, value), reference.emplace(name, value).second) << step;
            break;
        case 1:
            table.assign(name, value);
            reference[name] = value;
            break;
        case 2:
        case 3:
            ASSERT_EQ(table.erase(name), reference.erase(name) == 1) << step;
            break;
        case 4: {
            const auto found = table.find(name);
            const auto expected = reference.find(name);
            ASSERT_EQ(found.has_value(), expected != reference.end()) << step;
            if (found) {
                ASSERT_EQ(*found, expected->second) << step;
            }
            break;
        }
        case 5:
            if (random() % 20 == 0)
                adoptInOrder(table, {reference.begin(), reference.end()});
            break;
        default:
            ASSERT_EQ(contents(table), reference) << step;
        }
        ASSERT_EQ(table.size(), reference.size()) << step;
    }
}

TEST(ApplicationTable, ForEachStopsWhenTheVisitorSaysSo)
{
    ApplicationTable table;
    adoptInOrder(table, {{"a", "1"}, {"c", "3"}});
    table.assign("b", "2");
    std::string visited;
    table.forEach([&](std::string_view name, std::string_view) {
        visited += name;
        // Returning false at "b" stops the walk before "c"; "b" was assigned after the adoption
        // yet is visited between the adopted "a" and "c".
        return name != "b";
    });
    EXPECT_EQ(visited, "ab");
}

class LoadedRepository : public testing::TestWithParam<Cipher> {
protected:
    kestrova::test::TempDir dir;
    std::string path = dir.file("repo.kvf");

    // Saves, then opens the same path with the same cipher; records("pw") must succeed on the
    // loaded map.
    PasswordMap saveAndLoad(PasswordMap& map)
    {
        EXPECT_TRUE(map.save());
        PasswordMap loaded(path, GetParam());
        EXPECT_TRUE(loaded.load("pw").records("pw"));
        return loaded;
    }
};

TEST_P(LoadedRepository, EditsAfterALoadSurviveTheNextSaveAndLoad)
{
    PasswordMap map(path, GetParam());
    map.setPassphrase("pw");
    for (const char* name : {"Bank", "Mail", "Shop"})
        map.addApplication(name, {"u", name, "", "", "", ""});
    PasswordMap loaded = saveAndLoad(map);

    loaded.setApplication("Mail", {"u", "changed", "", "", "", ""});
    loaded.deleteApplication("Bank");
    loaded.addApplication("Alpha", {"u", "new", "", "", "", ""});
    EXPECT_EQ(loaded.names(), (std::vector<std::string>{"Alpha", "Mail", "Shop"}));
    PasswordMap again = saveAndLoad(loaded);
    EXPECT_EQ(again.names(), (std::vector<std::string>{"Alpha", "Mail", "Shop"}));
    EXPECT_EQ(again.getApplication("Mail").password, "changed");
    EXPECT_EQ(again.getApplication("Alpha").password, "new");
    EXPECT_FALSE(again.hasApplication("Bank"));
}

TEST_P(LoadedRepository, ACopyKeepsItsApplicationsWhenTheOriginalChangesOrGoes)
{
    PasswordMap map(path, GetParam());
    map.setPassphrase("pw");
    map.addApplication("Mail", {"u", "secret", "", "", "", ""});
    auto loaded = std::make_unique<PasswordMap>(saveAndLoad(map));
    // The copy is taken before the original is changed, saved and destroyed; it must still read
    // "secret", including in its last serialisation.
    const PasswordMap copy = *loaded;
    loaded->setApplication("Mail", {"u", "other", "", "", "", ""});
    ASSERT_TRUE(loaded->save());
    loaded.reset();
    EXPECT_EQ(copy.getApplication("Mail").password, "secret");
    EXPECT_NE(copy.lastSerialisation().find("secret"), std::string_view::npos);
}

// Runs each LoadedRepository test once per cipher, named "Aes" or "TripleDes".
INSTANTIATE_TEST_SUITE_P(BothCiphers, LoadedRepository,
                         testing::Values(kestrova::Cipher::TripleDes, kestrova::Cipher::Aes),
                         [](const auto& info) { return info.param == kestrova::Cipher::Aes ? "Aes" : "TripleDes"; });
