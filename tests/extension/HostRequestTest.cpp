// Requests of the extension against the real program socket: what goes over the socket, what
// comes back, and what is refused before anything is sent.
#include "extension/host/HostRequest.h"
#include "HostTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace kestrova;
using namespace kestrova::dozi;
using namespace kestrova::dozi::test;
using nlohmann::json;

namespace {

// The field separator of socket requests as a string, so cases can splice it into expected
// requests and into fields that must be refused.
const std::string Sep(fillerlink::FieldSeparator);

// Each test gets its own temporary folder and socket path, so only a RecordingProgram made inside
// that test answers this client, and a test that makes none finds no program. The members depend
// on those declared before them, so their order matters.
class HostRequestTest : public ::testing::Test {
protected:
    kestrova::test::TempDir folder;
    std::string socketPath = folder.file("TolvanePipe");
    fillerlink::PipeClient socket{socketPath};
    int startAttempts = 0;
    bool startSucceeds = true;
    // The start callback never launches anything: it counts its calls and returns startSucceeds,
    // so tests can check whether and how often HostRequest tried to start the program and what
    // happens when starting fails.
    HostRequest requests{socket, [this] {
                             ++startAttempts;
                             return startSucceeds;
                         }};

    // A reply that is not valid JSON makes json::parse throw, which fails the test.
    json answer(const std::string& message) { return json::parse(requests.answer(message)); }
    json answer(const json& request) { return answer(request.dump()); }
};

// Null for a reply whose ok is true or missing, otherwise its error field, so comparing with a
// code string fails on any successful reply.
json errorCode(const json& reply)
{
    return reply.value("ok", true) ? json() : reply.value("error", json());
}

}  // namespace

// Each accepted command must cause exactly one socket request. Counting the recorded requests
// before each case catches a second request or a missing one. Fields are joined by the separator:
// put sends the URL with two empty fields after it, and show sends the same request as foreground
// but adds started false because the program answered.
TEST_F(HostRequestTest, EachCommandIsOneSocketRequestAndItsReply)
{
    struct Case {
        json request;
        std::string socketRequest;
        json reply;
    };
    const std::string url = RecordingProgram::LoginUrl;
    const Case cases[] = {
        {{{"command", "get"}, {"url", url}}, "%get " + url, {{"ok", true}, {"user", "ann"}, {"password", "pw1"}}},
        {{{"command", "get"}, {"url", "https://none.example/"}}, "%get https://none.example/",
         {{"ok", true}, {"user", ""}, {"password", ""}}},
        {{{"command", "get"}, {"url", "https://bücher.example/ü"}}, "%get https://bücher.example/ü",
         {{"ok", true}, {"user", ""}, {"password", ""}}},
        {{{"command", "set"}, {"url", url}, {"user", "bob"}, {"password", "s3cret 'ü'"}},
         "%set " + url + Sep + "bob" + Sep + "s3cret 'ü'", {{"ok", true}}},
        {{{"command", "set"}, {"url", url}, {"user", ""}, {"password", ""}}, "%set " + url + Sep + Sep, {{"ok", true}}},
        {{{"command", "put"}, {"url", url}}, "%put " + url + Sep + Sep, {{"ok", true}}},
        {{{"command", "finder"}, {"url", url}}, "%finder " + url, {{"ok", true}}},
        {{{"command", "foreground"}}, "%foreground", {{"ok", true}}},
        {{{"command", "show"}}, "%foreground", {{"ok", true}, {"started", false}}},
        // Fields the command does not use are ignored.
        {{{"command", "foreground"}, {"url", url}, {"extra", 1}}, "%foreground", {{"ok", true}}},
    };
    RecordingProgram program(socketPath);
    for (const Case& c : cases) {
        // Taken before the exchange, so this case's request is the last one recorded.
        const std::size_t before = program.requests().size();
        EXPECT_EQ(answer(c.request), c.reply) << c.request;
        const auto sent = program.requests();
        ASSERT_EQ(sent.size(), before + 1) << c.request;
        EXPECT_EQ(sent.back(), c.socketRequest) << c.request;
    }
    // The program answers every case, so not even show tries to start it.
    EXPECT_EQ(startAttempts, 0);
}

// Every message must be refused with its code and a non-empty message, and the program must record
// nothing, which shows the check runs before the socket is used. Refusals cover broken or
// non-object JSON, missing or mistyped fields, unknown or wrongly cased commands, NUL bytes, the
// separator inside a field, an id that is an object or a boolean, and invalid UTF-8.
TEST_F(HostRequestTest, RefusesWhatTheSocketCannotCarryWithoutSendingIt)
{
    // Built with an explicit length, because a string made from the literal "\0" would be empty.
    const std::string nul(1, '\0');
    const std::string url = RecordingProgram::LoginUrl;
    // The set case overflows whatever the separator's length: "%set " (5) + 2000 + 1000 + 1100 +
    // NUL is already 4106 bytes, more than the 4096 of one socket message.
    const std::pair<std::string, std::string> cases[] = {
        {"", "bad-request"},
        {"not json", "bad-request"},
        {R"({"command":"get","url":)", "bad-request"},
        {R"(["get"])", "bad-request"},
        {R"("get")", "bad-request"},
        {R"({})", "bad-request"},
        {R"({"command":7})", "bad-request"},
        {R"({"command":"delete","url":"x"})", "bad-request"},
        {R"({"command":"GET","url":"x"})", "bad-request"},
        {R"({"command":"get"})", "bad-request"},
        {R"({"command":"get","url":null})", "bad-request"},
        {R"({"command":"finder","url":["x"]})", "bad-request"},
        {R"({"command":"set","url":"x","user":"u"})", "bad-request"},
        {R"({"command":"set","url":"x","user":5,"password":"p"})", "bad-request"},
        {json{{"command", "get"}, {"url", "a" + nul + "b"}}.dump(), "bad-request"},
        {json{{"command", "finder"}, {"url", nul}}.dump(), "bad-request"},
        {json{{"command", "set"}, {"url", url}, {"user", "u"}, {"password", "p" + nul}}.dump(), "bad-request"},
        {json{{"command", "set"}, {"url", url}, {"user", "a" + Sep + "b"}, {"password", "p"}}.dump(), "bad-request"},
        {json{{"command", "set"}, {"url", url}, {"user", "u"}, {"password", Sep}}.dump(), "bad-request"},
        {json{{"command", "set"}, {"url", url + Sep}, {"user", "u"}, {"password", "p"}}.dump(), "bad-request"},
        {json{{"command", "put"}, {"url", url + Sep}}.dump(), "bad-request"},
        {R"({"command":"get","url":"x","id":{"tab":1}})", "bad-request"},
        {R"({"command":"get","url":"x","id":true})", "bad-request"},
        {"{\"command\":\"get\",\"url\":\"\xFF\"}", "bad-request"},  // not UTF-8
        // "%get " + 4091 characters + NUL is one byte more than a socket message holds.
        {json{{"command", "get"}, {"url", std::string(4091, 'u')}}.dump(), "too-large"},
        {json{{"command", "set"}, {"url", std::string(2000, 'u')}, {"user", std::string(1000, 'n')},
              {"password", std::string(1100, 'p')}}.dump(),
         "too-large"},
        {json{{"command", "put"}, {"url", std::string(4100, 'u')}}.dump(), "too-large"},
        {json{{"command", "finder"}, {"url", std::string(5000, 'u')}}.dump(), "too-large"},
    };
    RecordingProgram program(socketPath);
    for (const auto& [message, code] : cases) {
        const json reply = answer(message);
        // Only the first 100 characters are shown on failure, since some cases are kilobytes long.
        EXPECT_EQ(errorCode(reply), code) << message.substr(0, 100);
        EXPECT_TRUE(reply.value("message", "").size() > 0) << message.substr(0, 100);
    }
    // No refused case may reach the program.
    EXPECT_TRUE(program.requests().empty());
}

TEST_F(HostRequestTest, ARequestThatJustFitsOneSocketMessageIsSent)
{
    RecordingProgram program(socketPath);
    const std::string url(4090, 'u');  // "%get " + 4090 + NUL = 4096 bytes
    EXPECT_EQ(answer(json{{"command", "get"}, {"url", url}}), (json{{"ok", true}, {"user", ""}, {"password", ""}}));
    // ASSERT rather than EXPECT, so the indexing below never runs on an empty list.
    ASSERT_EQ(program.requests().size(), 1u);
    EXPECT_EQ(program.requests()[0], "%get " + url);
}

// Ids of every shown JSON kind, including 0, a fraction and the empty string, come back unchanged
// both on success and on refusal. A request without an id gets a reply without one.
TEST_F(HostRequestTest, RepliesRepeatTheIdOfTheRequest)
{
    RecordingProgram program(socketPath);
    const json ids[] = {42, "tab-3:7", 0, -1.5, ""};
    for (const json& id : ids) {
        EXPECT_EQ(answer(json{{"command", "get"}, {"url", RecordingProgram::LoginUrl}, {"id", id}}),
                  (json{{"ok", true}, {"user", "ann"}, {"password", "pw1"}, {"id", id}}));
        const json refused = answer(json{{"command", "fly"}, {"id", id}});
        EXPECT_EQ(refused["id"], id);
        EXPECT_EQ(errorCode(refused), "bad-request");
    }
    // The explicit std::string picks the text overload, since a bare string literal could convert
    // to either parameter type.
    EXPECT_FALSE(answer(std::string(R"({"command":"fly"})")).contains("id"));
}

// For Windows1252Url the program replies in Windows-1252 bytes. The host must turn them into UTF-8
// text, and byte 0x81 comes back as U+0081.
TEST_F(HostRequestTest, ReadsReplyFieldsThatAreNotUtf8AsWindows1252)
{
    RecordingProgram program(socketPath);
    EXPECT_EQ(answer(json{{"command", "get"}, {"url", RecordingProgram::Windows1252Url}}),
              (json{{"ok", true}, {"user", "Jörg"}, {"password", "€Ÿ\u0081x"}}));
}

// No RecordingProgram is made, so nothing serves the socket. Every command is unreachable with its
// id echoed, and none of them, foreground included, tries to start the program.
TEST_F(HostRequestTest, WithoutTheProgramEveryExchangeIsUnreachable)
{
    const json requests[] = {
        {{"command", "get"}, {"url", "https://a.example/"}, {"id", 1}},
        {{"command", "set"}, {"url", "https://a.example/"}, {"user", "u"}, {"password", "p"}, {"id", 2}},
        {{"command", "put"}, {"url", "https://a.example/"}, {"id", 3}},
        {{"command", "finder"}, {"url", "https://a.example/"}, {"id", 4}},
        {{"command", "foreground"}, {"id", 5}},
    };
    for (const json& request : requests) {
        const json reply = answer(request);
        EXPECT_EQ(errorCode(reply), "unreachable") << request;
        EXPECT_EQ(reply["id"], request["id"]);
    }
    EXPECT_EQ(startAttempts, 0);
}

// Only show falls back to the start callback when nobody answers. Success reports started true
// with the id echoed. A failing start reports not-started. Nothing serves the socket after the
// first start either, so the second show also has to try.
TEST_F(HostRequestTest, ShowStartsTheProgramWhenItDoesNotAnswer)
{
    EXPECT_EQ(answer(json{{"command", "show"}, {"id", 9}}), (json{{"ok", true}, {"started", true}, {"id", 9}}));
    EXPECT_EQ(startAttempts, 1);

    startSucceeds = false;
    const json reply = answer(json{{"command", "show"}});
    EXPECT_EQ(errorCode(reply), "not-started");
    EXPECT_EQ(startAttempts, 2);
}
