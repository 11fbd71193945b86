/*
 * Checks SeparatorSearch against std::string_view::find, and measurePlaintext against worked
 * lengths. The search test feeds each separator texts cut from its own pieces and compares both
 * results from many start positions. One of those positions lies past the end, and one separator
 * is longer than the skip table. The measuring test puts zero bytes and the three-byte legacy mark
 * around the 32 KiB block borders. It expects the length to stop at the first zero, and the legacy
 * flag only when a whole mark lies before it.
 */
#include "repository/RepositoryFormat.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace kestrova::format;

namespace {

// Texts made of pieces of the separator, so that partial matches, overlaps and pairs that recur in
// the separator are everywhere, as in a real plaintext.
std::string textAround(const std::string& separator, std::mt19937& random, size_t pieces)
{
    std::string text;
    // Cut points run from 0 to the separator's size inclusive, so a slice or a suffix may be
    // empty.
    std::uniform_int_distribution<size_t> cut(0, separator.size());
    for (size_t i = 0; i < pieces; ++i) {
        const size_t from = cut(random);
        const size_t to = cut(random);
        // One piece in four of each kind: the whole separator, a slice between two cut points, a
        // suffix, or a single character of "<_x>".
        switch (random() % 4) {
        case 0: text += separator; break;
        case 1: text += separator.substr(std::min(from, to), std::max(from, to) - std::min(from, to)); break;
        case 2: text += separator.substr(from); break;
        default: text += "<_x>"[random() % 4]; break;
        }
    }
    return text;
}

}  // namespace

TEST(SeparatorSearch, FindsWhatAPlainSearchFinds)
{
    // Short self-overlapping separators such as "aa", "aaa" and "abab" test how the search goes on
    // after a partial match.
    std::vector<std::string> separators{std::string(ApplicationEnd), std::string(FavouritesBegin), std::string(TreeBegin),
                                        std::string(UsernameOpen),   std::string(FavouriteEnd),    "ab",
                                        "aa",                        "aaa",                        "abab",
                                        "x",                         "<_"};
    separators.push_back(std::string(300, '<') + "_");  // longer than the skip table can hold
    std::mt19937 random(20261212);
    for (const std::string& separator : separators) {
        const SeparatorSearch search(separator);
        ASSERT_EQ(search.size(), separator.size());
        for (int round = 0; round < 400; ++round) {
            const std::string text = textAround(separator, random, random() % 12);
            // Start positions step by 1 to 7 and may reach one past the end, where both searches
            // must give npos.
            for (size_t from = 0; from <= text.size() + 1; from += 1 + random() % 7)
                ASSERT_EQ(search.find(text, from), std::string_view(text).find(separator, from))
                    << "separator \"" << separator << "\" in \"" << text << "\" from " << from;
        }
    }
}

TEST(SeparatorSearch, EmptyTextsAndTheVeryEnd)
{
    const SeparatorSearch search(TreeBegin);
    EXPECT_EQ(search.find(""), std::string_view::npos);
    // TreeBegin sits at offset 4 after the four-letter word, so it is found from 0 and from 4 but
    // not from 5, and a text one byte short of it holds no match.
    const std::string text = "tree" + std::string(TreeBegin);
    EXPECT_EQ(search.find(text), 4u);
    EXPECT_EQ(search.find(text, 4), 4u);
    EXPECT_EQ(search.find(text, 5), std::string_view::npos);
    EXPECT_EQ(search.find(text.substr(0, text.size() - 1)), std::string_view::npos);
}

TEST(MeasurePlaintext, EndsAtTheFirstZeroAndSeesTheLegacyMarkOnlyBeforeIt)
{
    // Blocks of 32 KiB are searched one after the other: marks and zeros around their borders
    // matter most.
    constexpr size_t Border = 32 * 1024;
    const std::string mark = "\xB0\xB0\xB0";
    struct Case {
        const char* what;
        std::string bytes;
        size_t length;
        bool legacy;
    };
    const auto filler = [](size_t size) { return std::string(size, 'a'); };
    // Worked example: "mark across the border" has Border − 2 filler bytes, the three mark bytes
    // spanning the border, then 10 more, so the length is Border + 11; in "mark cut by the zero"
    // only two mark bytes precede the zero, so legacy stays false.
    const std::vector<Case> cases{
        {"empty", "", 0, false},
        {"no zero", filler(100), 100, false},
        {"zero first", std::string(1, '\0') + mark, 0, false},
        {"zero in a later block", filler(Border + 10) + '\0' + filler(5), Border + 10, false},
        {"zero on the border", filler(Border) + '\0', Border, false},
        {"mark across the border", filler(Border - 2) + mark + filler(10), Border + 11, true},
        {"mark after the zero", filler(10) + '\0' + mark, 10, false},
        {"mark cut by the zero", filler(10) + "\xB0\xB0" + '\0' + "\xB0", 12, false},
        {"mark deep in", filler(3 * Border) + mark, 3 * Border + 3, true},
        {"two marks apart", filler(Border - 1) + "\xB0\xB0" + "a" + "\xB0", Border + 3, false},
    };
    for (const Case& c : cases) {
        const PlaintextExtent extent = measurePlaintext(c.bytes);
        EXPECT_EQ(extent.length, c.length) << c.what;
        EXPECT_EQ(extent.legacy, c.legacy) << c.what;
    }
}
