/*
 * Checks the text form of the filler's pipe messages: how parseRequest classifies a received
 * request and fills its fields, that each request builder parses back to what it was built from,
 * and how login replies are joined, split and cut to one message. A request is a command word at
 * the very start, then a URL; set and put add a user and a password, each after a FieldSeparator.
 * A NUL ends what is read, so anything after it is ignored.
 */
#include "fillerlink/PipeProtocol.h"

#include <gtest/gtest.h>

using namespace kestrova::fillerlink;
using Kind = PipeRequest::Kind;

namespace {

// Built once from FieldSeparator so that cases can be assembled by plain concatenation.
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
        // A command word counts only at the start: a typed password holding one stays a password.
        {"%set u" + Sep + "ann" + Sep + "x%get y", Kind::Set, "u", "ann", "x%get y"},
        {"%set u" + Sep + "ann" + Sep + "%finder y", Kind::Set, "u", "ann", "%finder y"},
        {"say %get https://a.example/", Kind::Other, "", "", ""},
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
    // putRequest sends both fields empty, as two separators in a row, so it parses as Put and not
    // as Malformed.
    EXPECT_EQ(putRequest("u"), "%put u" + Sep + Sep);
}

TEST(PipeProtocol, LoginRepliesAndMessageBytes)
{
    // Nothing found: the separator alone and the NUL, ten bytes.
    EXPECT_EQ(messageBytes(loginReply("", "")), Sep + '\0');
    // Ten bytes minus the one NUL leaves nine, so the separator is nine bytes long.
    EXPECT_EQ(messageBytes(loginReply("", "")).size(), 10u);
    std::string user, password;
    ASSERT_TRUE(splitLoginReply("an" + Sep + "n" + Sep + "pw", user, password));
    EXPECT_EQ(user, "an");
    EXPECT_EQ(password, "n" + Sep + "pw");
    user = "kept";
    // A reply without a separator is refused and leaves the output arguments untouched.
    EXPECT_FALSE(splitLoginReply("KV_OK", user, password));
    EXPECT_EQ(user, "kept");
    // A reply longer than a message keeps its first 4095 characters.
    const std::string longReply = messageBytes(std::string(5000, 'x'));
    // 4095 characters plus the terminating NUL make exactly MaxMessageBytes.
    EXPECT_EQ(longReply.size(), MaxMessageBytes);
    EXPECT_EQ(longReply.back(), '\0');
}
