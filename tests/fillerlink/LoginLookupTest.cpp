// The login lookup of the form filler: which stored login a page address receives.
#include "fillerlink/LoginLookup.h"

#include <gtest/gtest.h>

using namespace kestrova::fillerlink;

// Each case pairs an address with the host expected back. "x" has no "//" and no second character,
// and the test expects the whole address back rather than an empty string.
TEST(LoginLookup, HostsOfAddresses)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"https://mail.example.org/inbox?x=1", "mail.example.org"},
        {"https://mail.example.org", "mail.example.org"},
        {"file:///home/me/page.html", "file:///home/me/page.html"},  // empty host: the whole address
        {"about:blank", "bout:blank"},                              // no "//": from the second character
        {"x", "x"},
        {"", ""},
    };
    for (const auto& [address, host] : cases)
        EXPECT_EQ(hostOfAddress(address), host) << address;
}

TEST(LoginLookup, WholeAddressFirstThenHostUnlessAnExtraPasswordGuardsIt)
{
    // Of the six fields, these tests fill the first two as user and password, the fourth as the
    // stored address and the sixth as the extra password. "Empty" has no stored address, and the
    // unknown page gets nothing.
    kestrova::PasswordMap repository;
    repository.addApplication("Bank", {"bob", "pw2", "", "https://bank.example/login", "", "1234"});
    repository.addApplication("Mail", {"ann", "pw1", "", "https://mail.example/inbox", "", ""});
    repository.addApplication("Mail old", {"old", "pw0", "", "mail.example", "", ""});
    repository.addApplication("Empty", {"e", "e", "", "", "", ""});

    struct Case {
        std::string address;
        std::string user, password;
    };
    const std::vector<Case> cases{
        {"https://mail.example/inbox", "ann", "pw1"},       // whole address
        {"https://mail.example/other", "ann", "pw1"},       // host: "Mail" comes first in name order
        {"https://bank.example/login", "bob", "pw2"},       // whole address, extra password or not
        {"https://bank.example/account", "", ""},           // host only, guarded by the extra password
        {"https://unknown.example/", "", ""},
    };
    for (const Case& c : cases) {
        const FillLogin login = lookupLogin(repository, c.address);
        EXPECT_EQ(login.user, c.user) << c.address;
        EXPECT_EQ(login.password, c.password) << c.address;
    }
}

// The URL must begin with the stored address character for character, and the next character must
// be the URL's end, "?", "#", "/" or ":", unless the stored address itself ends in "/". An empty
// stored address never matches.
TEST(LoginLookup, AddressMatchesStopAtBoundaries)
{
    struct Case {
        std::string url, address;
        bool extends;
    };
    const std::vector<Case> cases{
        {"https://bank.example/login", "https://bank.example/login", true},
        {"https://bank.example/login?next=1", "https://bank.example/login", true},  // same page, a query more
        {"https://bank.example/login#top", "https://bank.example/login", true},
        {"https://bank.example/login/", "https://bank.example/login", true},
        {"https://bank.example:8443/", "https://bank.example", true},
        {"https://bank.example/login", "https://bank.example/", true},  // the address ends on a boundary
        {"https://bank.example.evil/", "https://bank.example", false},
        {"https://bank.examples/", "https://bank.example", false},
        {"https://bank.example/loginform", "https://bank.example/login", false},
        {"https://accounts.google.com/", "https://ogle.com/", false},  // inside, not at the start
        {"xhttps://bank.example/", "https://bank.example/", false},
        {"https://Bank.example/", "https://bank.example/", false},  // the whole address is case-sensitive
        {"anything", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(urlExtendsAddress(c.url, c.address), c.extends) << c.url << " / " << c.address;
}

TEST(LoginLookup, HostMatchesStopAtHostBoundaries)
{
    struct Case {
        std::string url, host;
        bool holds;
    };
    const std::vector<Case> cases{
        {"https://bank.example/", "bank.example", true},
        {"https://bank.example", "bank.example", true},
        {"bank.example", "bank.example", true},                   // stored without a scheme
        {"https://BANK.Example/login", "bank.example", true},     // host names ignore case
        {"https://bank.example:8443/x", "bank.example", true},
        {"https://bank.example?x", "bank.example", true},
        {"https://bank.example#x", "bank.example", true},
        {"https://ann@bank.example/", "bank.example", true},
        {"https://accounts.google.com/", "google.com", true},     // the parent domain of a stored host
        {"https://accounts.google.com/", "ogle.com", false},      // lookalikes
        {"https://bank.example/", "le.co", false},
        {"https://le.com/", "le.co", false},
        {"https://evil-bank.example/", "bank.example", false},
        {"https://bank.example.evil/", "bank.example", false},
        {"https://x.example/?next=https://bank.example.evil", "bank.example", false},
        {"https://x.example/?r=//bank.example/", "bank.example", true},  // a later occurrence counts too
        {"https://bank.example:8443/", "bank.example:8443", true},
        {"https://bank.example/", "bank.example:8443", false},
        {"", "bank.example", false},
        {"https://bank.example/", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(urlHoldsHost(c.url, c.host), c.holds) << c.url << " / " << c.host;
}

TEST(LoginLookup, LookalikePagesGetNoLogin)
{
    kestrova::PasswordMap repository;
    repository.addApplication("Bank", {"bob", "pw-bank", "", "https://bank.example/", "", ""});
    repository.addApplication("Google", {"ann", "pw-google", "", "https://accounts.google.com/", "", ""});
    repository.addApplication("Shop", {"sue", "pw-shop", "", "https://shop.example/cart?id=7", "", ""});

    struct Case {
        std::string address;
        std::string user, password;
    };
    // The first three pages hold a stored host only inside a longer name, so neither pass may
    // match them. "ACCOUNTS" differs in case, so it fails the case-sensitive whole-address pass
    // and has to be found by the host pass.
    const std::vector<Case> cases{
        {"https://ogle.com/", "", ""},
        {"https://le.co/", "", ""},
        {"https://bank.example.evil.com/login", "", ""},
        {"https://accounts.google.com/signin", "ann", "pw-google"},  // host pass
        {"https://ACCOUNTS.google.com/", "ann", "pw-google"},        // host pass, ignoring case
        {"https://shop.example/cart", "sue", "pw-shop"},             // whole address, a query more
        {"https://bank.example/", "bob", "pw-bank"},
    };
    for (const Case& c : cases) {
        const FillLogin login = lookupLogin(repository, c.address);
        EXPECT_EQ(login.user, c.user) << c.address;
        EXPECT_EQ(login.password, c.password) << c.address;
        // findByHost is checked on every case so that the match used when capturing agrees with
        // the one used when filling, including the empty user on the lookalike pages.
        EXPECT_EQ(findByHost(repository, c.address).username, c.user) << "capture match of " << c.address;
    }
}
