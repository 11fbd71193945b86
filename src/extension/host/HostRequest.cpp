/*
 * Turns one JSON request from the extension into one JSON reply. answer parses the text and checks
 * the "id" and "command" envelope, then builds a short-lived Exchange that checks the command's
 * fields, formats one socket request with the fillerlink helpers, sends it through the shared
 * PipeClient, and maps the socket's answer, or its silence, to a reply. Every refusal is built by
 * errorReply, so all failures share the ok/error/message shape. An Exchange only borrows the
 * request, socket and start function, and lives for a single call.
 */
#include "extension/host/HostRequest.h"

#include "extension/host/SocketText.h"
#include "fillerlink/PipeProtocol.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace kestrova::dozi {

namespace {

using Json = nlohmann::json;
using Reply = nlohmann::ordered_json;  // keeps "ok" first, as people read replies

Reply errorReply(std::string_view code, std::string_view text)
{
    return Reply{{"ok", false}, {"error", code}, {"message", text}};
}

Reply badRequest(std::string_view text)
{
    return errorReply("bad-request", text);
}

std::string serialized(const Reply& reply)
{
    // Indent -1 gives compact one-line text. The replace handler puts U+FFFD in place of invalid
    // UTF-8 instead of throwing, so serializing a reply does not fail on bad bytes.
    return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A field the socket can carry: a string without NUL (the socket message ends at the first one)
// and, in fields that are joined with the separator, without the separator.
struct FieldRule {
    const char* name;
    bool separatorForbidden;
};

class Exchange {
public:
    Exchange(const Json& request, const fillerlink::PipeClient& socket, const HostRequest::ProgramStart& startProgram)
        : request_(request), socket_(socket), startProgram_(startProgram)
    {
    }

    Reply run(const std::string& command)
    {
        if (command == "get")
            return get();
        if (command == "set")
            return set();
        if (command == "put")
            return withUrl(true, fillerlink::putRequest);
        if (command == "finder")
            return withUrl(false, fillerlink::finderRequest);
        if (command == "foreground")
            return send(fillerlink::foregroundRequest()) ? ok() : unreachable();
        if (command == "show")
            return show();
        return badRequest("unknown command \"" + command + "\"");
    }

private:
    static Reply ok() { return Reply{{"ok", true}}; }
    static Reply unreachable() { return errorReply("unreachable", "Kestrova does not answer (it is not running)"); }

    // The field's text, or the error that refuses the request (`failure` set).
    std::string field(const FieldRule& rule, std::optional<Reply>& failure) const
    {
        const auto found = request_.find(rule.name);
        if (found == request_.end() || !found->is_string()) {
            failure = badRequest(std::string("\"") + rule.name + "\" is missing or not a string");
            return {};
        }
        std::string text = found->get<std::string>();
        // The text is still returned after a NUL or separator refusal, so callers must test
        // `failure` before using it.
        if (text.find('\0') != std::string::npos)
            failure = badRequest(std::string("\"") + rule.name + "\" holds a NUL character");
        else if (rule.separatorForbidden && text.find(fillerlink::FieldSeparator) != std::string::npos)
            failure = badRequest(std::string("\"") + rule.name + "\" holds the field separator");
        return text;
    }

    // The socket's reply, or nothing when the program does not answer. `tooLarge` tells a request
    // that does not fit one socket message apart.
    std::optional<std::string> send(const std::string& socketRequest)
    {
        // The +1 makes room for the NUL that ends a socket message, so a request of exactly
        // MaxMessageBytes bytes is refused. tooLarge_ records why nullopt came back, and
        // failedSend reads it.
        if (socketRequest.size() + 1 > fillerlink::MaxMessageBytes) {
            tooLarge_ = true;
            return std::nullopt;
        }
        return socket_.exchange(socketRequest);
    }

    Reply failedSend() const
    {
        return tooLarge_ ? errorReply("too-large", "the request does not fit in one message to Kestrova")
                         : unreachable();
    }

    Reply get()
    {
        std::optional<Reply> failure;
        const std::string url = field({"url", false}, failure);
        if (failure)
            return *failure;
        const auto reply = send(fillerlink::getRequest(url));
        if (!reply)
            return failedSend();
        // A reply without the separator carries no login: both stay empty.
        std::string user;
        std::string password;
        fillerlink::splitLoginReply(*reply, user, password);
        // The reply's bytes need not be UTF-8; utf8FromSocketText converts them so the JSON
        // carries the characters rather than replacement marks.
        return Reply{{"ok", true}, {"user", utf8FromSocketText(user)}, {"password", utf8FromSocketText(password)}};
    }

    Reply set()
    {
        std::optional<Reply> failure;
        const std::string url = field({"url", true}, failure);
        // Once one field fails, the later ones are not read, so the reply names the first bad
        // field: a request missing both "url" and "user" reports "url".
        const std::string user = failure ? std::string() : field({"user", true}, failure);
        const std::string password = failure ? std::string() : field({"password", true}, failure);
        if (failure)
            return *failure;
        return send(fillerlink::setRequest(url, user, password)) ? ok() : failedSend();
    }

    // A request of one address: "put" joins it with separators, so it may not hold one.
    Reply withUrl(bool separatorForbidden, std::string (*socketRequest)(std::string_view))
    {
        std::optional<Reply> failure;
        const std::string url = field({"url", separatorForbidden}, failure);
        if (failure)
            return *failure;
        return send(socketRequest(url)) ? ok() : failedSend();
    }

    Reply show()
    {
        // The program is started only when the foreground request gets no answer. An empty start
        // function counts as a failed start, and "started" tells the two successes apart.
        if (send(fillerlink::foregroundRequest()))
            return Reply{{"ok", true}, {"started", false}};
        if (startProgram_ && startProgram_())
            return Reply{{"ok", true}, {"started", true}};
        return errorReply("not-started", "Kestrova does not answer and could not be started");
    }

    const Json& request_;
    const fillerlink::PipeClient& socket_;
    const HostRequest::ProgramStart& startProgram_;
    // Each answer call builds its own Exchange, so this flag is never shared between threads.
    bool tooLarge_ = false;
};

}  // namespace

// The socket is kept by reference and must outlive this object; the start function is moved in.
HostRequest::HostRequest(const fillerlink::PipeClient& socket, ProgramStart startProgram)
    : socket_(socket), startProgram_(std::move(startProgram))
{
}

std::string HostRequest::answer(std::string_view message) const
{
    // With no callback and exceptions off, malformed text gives a discarded value instead of
    // throwing.
    const Json request = Json::parse(message, nullptr, false);
    if (request.is_discarded())
        return serialized(badRequest("the message is not JSON"));
    if (!request.is_object())
        return serialized(badRequest("the message is not a JSON object"));
    const auto id = request.find("id");
    const bool hasId = id != request.end();
    // An "id" of any other type is refused before it is stored, so this reply carries no id.
    if (hasId && !id->is_number() && !id->is_string())
        return serialized(badRequest("\"id\" is neither a number nor a string"));
    const auto command = request.find("command");
    // A missing or non-string command still gets the id below, because the envelope was readable.
    Reply reply = command == request.end() || !command->is_string()
                      ? badRequest("\"command\" is missing or not a string")
                      : Exchange(request, socket_, startProgram_).run(command->get<std::string>());
    // Replies are written as they finish, possibly out of order, so the echoed id lets the
    // extension match each reply to its request.
    if (hasId)
        reply["id"] = *id;
    return serialized(reply);
}

std::string HostRequest::tooLargeReply()
{
    // These fixed replies carry no id because the message was never read; "1 MiB" matches
    // MaxNativeMessageBytes.
    return serialized(errorReply("too-large", "the message is larger than 1 MiB"));
}

std::string HostRequest::replyTooLargeReply()
{
    return serialized(errorReply("too-large", "the reply would be larger than 1 MiB"));
}

}  // namespace kestrova::dozi
