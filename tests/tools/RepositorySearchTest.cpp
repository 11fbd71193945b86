/*
 * Tests for searchRepository, which goes through every entry of a PasswordMap and reports the
 * first of its fields that holds the text. The fixture fills a repository through add and runs the
 * search through search, so each test reads as entries followed by expected results. The tests pin
 * down the field order, the case and whole-word rules, what each result shows, and the
 * 25-character note excerpt.
 */
#include "tools/RepositorySearch.h"

#include <gtest/gtest.h>

using kestrova::ApplicationValues;
using kestrova::PasswordMap;
using kestrova::SearchOptions;
using kestrova::SearchResult;
using kestrova::searchRepository;

namespace kestrova {
// Lets GoogleTest print a SearchResult in failure messages; it has to be in kestrova so lookup by
// argument type finds it.
void PrintTo(const SearchResult& result, std::ostream* out)
{
    *out << "{" << result.name << ", " << result.column << ", " << result.text << "}";
}
}  // namespace kestrova

namespace {

class RepositorySearch : public testing::Test {
protected:
    PasswordMap repository;

    // The four texts fill the first four ApplicationValues slots in order, and the last two stay
    // empty.
    void add(const std::string& name, const std::string& username, const std::string& password, const std::string& note,
             const std::string& url)
    {
        repository.addApplication(name, ApplicationValues{username, password, note, url, "", ""});
    }

    // By default the search ignores case and matches inside words.
    std::vector<SearchResult> search(const std::string& text, bool caseSensitive = false, bool wholeWords = false)
    {
        return searchRepository(repository, text, SearchOptions{caseSensitive, wholeWords});
    }
};

}  // namespace

TEST_F(RepositorySearch, FieldsAreTriedInOrderAndEachEntryIsListedOnce)
{
    add("Mail", "Bob Mail", "", "mail me", "mail.example.com");  // user name first
    add("Bank Mail", "", "", "mail me", "mail.bank.com");        // then the name
    add("Forum", "", "", "mail me", "https://MAIL.forum.org");    // then the URL
    add("Shop", "", "mailbox", "mail me", "");                   // then the password
    add("Notes", "", "", "send MAIL today, then call the office back", "");  // the note last
    add("Other", "alice", "secret", "nothing here", "https://example.org");

    // The expected list is in name order, not in the order added. Lowered text is shown for user
    // name and URL, the name as stored, a password never.
    const std::vector<SearchResult> expected{
        {"Bank Mail", kestrova::NameColumn, "Bank Mail"},
        {"Forum", kestrova::UrlColumn, "https://mail.forum.org"},
        {"Mail", kestrova::UsernameColumn, "bob mail"},
        {"Notes", kestrova::NoteColumn, "mail today, then call the off"},
        {"Shop", kestrova::PasswordColumn, "<TEXT FOUND>"},
    };
    EXPECT_EQ(search("MAIL"), expected);
}

// "Bob's note" also holds "Bob", but the user name is tried first, so it gives the one result.
TEST_F(RepositorySearch, CaseSensitiveComparesAndShowsFieldsAsStored)
{
    add("Mail", "Bob", "Secret", "Bob's note", "https://Bob.example");
    add("bob", "", "", "", "");
    EXPECT_EQ(search("Bob", true), (std::vector<SearchResult>{{"Mail", kestrova::UsernameColumn, "Bob"}}));
    EXPECT_EQ(search("bob", true), (std::vector<SearchResult>{{"bob", kestrova::NameColumn, "bob"}}));
    EXPECT_EQ(search("secret", true), std::vector<SearchResult>{});
    EXPECT_EQ(search("Secret", true), (std::vector<SearchResult>{{"Mail", kestrova::PasswordColumn, "<TEXT FOUND>"}}));
}

TEST_F(RepositorySearch, WithoutCaseAPasswordIsFoundInAnyCase)
{
    add("Mail", "", "SeCrEt", "", "");
    EXPECT_EQ(search("secret"), (std::vector<SearchResult>{{"Mail", kestrova::PasswordColumn, "<TEXT FOUND>"}}));
    EXPECT_EQ(search("SECRET"), (std::vector<SearchResult>{{"Mail", kestrova::PasswordColumn, "<TEXT FOUND>"}}));
}

TEST_F(RepositorySearch, AccentedCapitalsMatchWithoutCase)
{
    add("Caff\xC3\xA8", "", "", "", "");  // Caffè
    EXPECT_EQ(search("CAFF\xC3\x88").size(), 1u);  // CAFFÈ
    EXPECT_EQ(search("CAFF\xC3\x88", true).size(), 0u);
}

TEST_F(RepositorySearch, NoteExcerptIsTheTextAndTwentyFiveCharacters)
{
    // The note has 25 characters after "then", so the cut falls inside "after".
    add("Long", "", "", "pin 1234 then \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 and more text after the end", "");
    add("Short", "", "", "line one\nkey 77", "");
    const auto results = search("then");
    ASSERT_EQ(results.size(), 1u);
    // 25 characters after the text; the five "é" count one each.
    EXPECT_EQ(results[0].text, "then \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 and more text afte");
    // A note that ends sooner than 25 characters gives its text to the end.
    EXPECT_EQ(search("KEY"), (std::vector<SearchResult>{{"Short", kestrova::NoteColumn, "key 77"}}));
}

TEST_F(RepositorySearch, WholeWordsLookOnlyAtTheFirstOccurrence)
{
    // "gmail" holds the first "mail", so A fails even though a whole "mail" follows; E shows that
    // a hyphen does not end a word.
    add("A", "gmail mail", "", "", "");  // first occurrence inside a word
    add("B", "my mail box", "", "", "");
    add("C", "mail", "", "", "");
    add("D", "box mail", "", "", "");
    add("E", "mail-box", "", "", "");
    const auto results = search("mail", false, true);
    std::vector<std::string> names;
    for (const SearchResult& result : results)
        names.push_back(result.name);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "C", "D"}));
    EXPECT_EQ(search("mail", false, false).size(), 5u);
}

TEST_F(RepositorySearch, WholeWordsMoveOnToTheNextField)
{
    // The name "Mailbox" holds "mail" only inside a word, so the search goes on to the URL, the
    // password and then the note.
    add("Mailbox", "postmaster", "", "check the mail daily", "");
    EXPECT_EQ(search("mail", false, true), (std::vector<SearchResult>{{"Mailbox", kestrova::NoteColumn, "mail daily"}}));
}

TEST_F(RepositorySearch, EmptyTextFindsNothing)
{
    // The empty string lies inside every field, yet nothing is reported.
    add("Mail", "bob", "pw", "note", "url");
    EXPECT_TRUE(search("").empty());
    EXPECT_TRUE(search("", true, true).empty());
}
