#include "fillerlink/LoginLookup.h"
#include "fillerlink/PipeProtocol.h"

#include <gtest/gtest.h>

using namespace kestrova::fillerlink;
using Kind = PipeRequest::Kind;

namespace {

const std::string Sep(FieldSeparator);

}  // namespace

TEST(PipeProtocol, RequestsAreReadAsTheProgramSeesThem)
{
    struct Case {
        std::string received;
        Kind kind;
        std::string url, user, password;
    };
    const std::vector<Case> cases{
        {std::string("%foreground") + '\0', Kind::Foreground, "", "", ""},
        {"%foreground now", Kind::Other, "", "", ""},
        {"%finder https://a.example/x", Kind::Finder, "https://a.example/x", "", ""},
        {std::string("%get https://a.example/") + '\0' + "%set junk", Kind::Get, "https://a.example/", "", ""},
        {"%set https://a.example" + Sep + "ann" + Sep + "pw", Kind::Set, "https://a.example", "ann", "pw"},
        // Everything after the second separator is the password, further separators included.
        {"%set u" + Sep + "ann" + Sep + "p" + Sep + "w", Kind::Set, "u", "ann", "p" + Sep + "w"},
        {"%put https://a.example" + Sep + Sep, Kind::Put, "https://a.example", "", ""},
        {"%set https://a.example" + Sep + "ann", Kind::Malformed, "", "", ""},
        {"%put https://a.example", Kind::Malformed, "", "", ""},
        {"hello", Kind::Other, "", "", ""},
        {"", Kind::Other, "", "", ""},
    };
    for (const Case& c : cases) {
        const PipeRequest request = parseRequest(c.received);
        EXPECT_EQ(request.kind, c.kind) << c.received;
        EXPECT_EQ(request.url, c.url) << c.received;
        EXPECT_EQ(request.user, c.user) << c.received;
        EXPECT_EQ(request.password, c.password) << c.received;
    }
}

TEST(PipeProtocol, WhatTheFillerSendsIsReadBackWhole)
{
    EXPECT_EQ(parseRequest(foregroundRequest()).kind, Kind::Foreground);
    EXPECT_EQ(parseRequest(finderRequest("https://x")).url, "https://x");
    EXPECT_EQ(parseRequest(getRequest("https://x")).url, "https://x");
    const PipeRequest set = parseRequest(setRequest("https://x", "me", "secret"));
    EXPECT_EQ(set.kind, Kind::Set);
    EXPECT_EQ(set.user, "me");
    EXPECT_EQ(set.password, "secret");
    const PipeRequest put = parseRequest(putRequest("https://x"));
    EXPECT_EQ(put.kind, Kind::Put);
    EXPECT_EQ(put.url, "https://x");
    EXPECT_EQ(putRequest("u"), "%put u" + Sep + Sep);
}

TEST(PipeProtocol, LoginRepliesAndMessageBytes)
{
    // Nothing found: the separator alone and the NUL, ten bytes.
    EXPECT_EQ(messageBytes(loginReply("", "")), Sep + '\0');
    EXPECT_EQ(messageBytes(loginReply("", "")).size(), 10u);
    std::string user, password;
    ASSERT_TRUE(splitLoginReply("an" + Sep + "n" + Sep + "pw", user, password));
    EXPECT_EQ(user, "an");
    EXPECT_EQ(password, "n" + Sep + "pw");
    user = "kept";
    EXPECT_FALSE(splitLoginReply("KV_OK", user, password));
    EXPECT_EQ(user, "kept");
    // A reply longer than a message keeps its first 4095 characters.
    const std::string longReply = messageBytes(std::string(5000, 'x'));
    EXPECT_EQ(longReply.size(), MaxMessageBytes);
    EXPECT_EQ(longReply.back(), '\0');
}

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
