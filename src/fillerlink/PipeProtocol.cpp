/*
 * Encodes and decodes the NUL-ended text messages of the filler socket. The filler builds requests
 * with the *Request functions and frames them with messageBytes. The program reads them with
 * parseRequest and answers a get with loginReply, which the filler takes apart with
 * splitLoginReply. Fields are joined by FieldSeparator without escaping, so a capture splits at
 * its first two separators and a login reply at its first one.
 */
#include "fillerlink/PipeProtocol.h"

namespace kestrova::fillerlink {

namespace {

// The text after `word` when `text` starts with it. Only the start counts: a captured password
// that holds "%get " or "%finder " must not turn the capture into another request.
bool argumentAfter(std::string_view text, std::string_view word, std::string_view& argument)
{
    if (!text.starts_with(word))
        return false;
    argument = text.substr(word.size());
    return true;
}

// url + separator + user + separator + password (the last field keeps further separators).
bool splitCapture(std::string_view fields, PipeRequest& request)
{
    const std::size_t first = fields.find(FieldSeparator);
    if (first == std::string_view::npos)
        return false;
    // The search starts past the first separator, so the two separators found never overlap.
    const std::size_t second = fields.find(FieldSeparator, first + FieldSeparator.size());
    if (second == std::string_view::npos)
        return false;
    request.url = fields.substr(0, first);
    // With a 9-byte separator, "u" + sep + "bob" + sep + "pw" gives first=1 and second=13, so the
    // user is substr(10, 3) = "bob".
    request.user = fields.substr(first + FieldSeparator.size(), second - first - FieldSeparator.size());
    request.password = fields.substr(second + FieldSeparator.size());
    return true;
}

}  // namespace

PipeRequest parseRequest(std::string_view received)
{
    // Anything after the first NUL is ignored. Without a NUL, find returns npos and the whole text
    // is kept.
    const std::string_view text = received.substr(0, received.find('\0'));
    PipeRequest request;
    std::string_view argument;
    // This is an exact match with no argument, so "%foreground x" falls through to Other.
    if (text == ForegroundCommand) {
        request.kind = PipeRequest::Kind::Foreground;
    } else if (argumentAfter(text, FinderCommand, argument)) {
        request.kind = PipeRequest::Kind::Finder;
        request.url = argument;
    } else if (argumentAfter(text, GetCommand, argument)) {
        request.kind = PipeRequest::Kind::Get;
        request.url = argument;
    } else if (argumentAfter(text, SetCommand, argument) || argumentAfter(text, PutCommand, argument)) {
        // The set and put prefixes differ, so this starts_with check tells which one matched.
        const bool set = text.starts_with(SetCommand);
        // splitCapture writes the fields only on success, so a Malformed request keeps empty user
        // and password.
        request.kind = !splitCapture(argument, request) ? PipeRequest::Kind::Malformed
                       : set                            ? PipeRequest::Kind::Set
                                                        : PipeRequest::Kind::Put;
    }
    return request;
}

std::string loginReply(std::string_view user, std::string_view password)
{
    std::string reply(user);
    reply.append(FieldSeparator).append(password);
    return reply;
}

bool splitLoginReply(std::string_view reply, std::string& user, std::string& password)
{
    // This cuts at the NUL the same way as parseRequest.
    const std::string_view text = reply.substr(0, reply.find('\0'));
    const std::size_t at = text.find(FieldSeparator);
    if (at == std::string_view::npos)
        return false;
    user = text.substr(0, at);
    // The password keeps any later separators, just as in a capture.
    password = text.substr(at + FieldSeparator.size());
    return true;
}

std::string messageBytes(std::string_view text)
{
    // Cutting to MaxMessageBytes - 1 leaves room for the NUL: a 5000-byte text becomes 4095 bytes
    // plus NUL, 4096 in all.
    std::string bytes(text.substr(0, MaxMessageBytes - 1));
    bytes.push_back('\0');
    return bytes;
}

std::string foregroundRequest()
{
    return std::string(ForegroundCommand);
}

std::string finderRequest(std::string_view url)
{
    return std::string(FinderCommand).append(url);
}

std::string getRequest(std::string_view url)
{
    return std::string(GetCommand).append(url);
}

std::string setRequest(std::string_view url, std::string_view user, std::string_view password)
{
    return std::string(SetCommand).append(url).append(FieldSeparator).append(user).append(FieldSeparator).append(password);
}

std::string putRequest(std::string_view url)
{
    // Both separators are sent even though the fields are empty; without them parseRequest would
    // read the put as Malformed.
    return std::string(PutCommand).append(url).append(FieldSeparator).append(FieldSeparator);
}

}  // namespace kestrova::fillerlink
