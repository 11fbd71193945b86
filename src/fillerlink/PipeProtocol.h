#pragma once

#include <string>
#include <string_view>

// The messages the program and the browser form filler exchange over the "TolvanePipe" socket:
// one request from the filler, one reply from the program, each a text ended by one NUL byte.
namespace kestrova::fillerlink {

inline constexpr std::string_view PipeName = "TolvanePipe";
// Between the fields of a message; never escaped, so a field holding it splits wrongly.
inline constexpr std::string_view FieldSeparator = "'''===^^^";
// Requests and replies, NUL included, are at most this long.
inline constexpr std::size_t MaxMessageBytes = 4096;
inline constexpr std::string_view OkReply = "KV_OK";

inline constexpr std::string_view ForegroundCommand = "%foreground";
inline constexpr std::string_view FinderCommand = "%finder ";
inline constexpr std::string_view GetCommand = "%get ";
inline constexpr std::string_view SetCommand = "%set ";
inline constexpr std::string_view PutCommand = "%put ";

// A request as the program reads it.
struct PipeRequest {
    enum class Kind {
        Foreground,  // bring the window up
        Finder,      // put `url` into the finder and show it
        Get,         // the login stored for `url`
        Set,         // a login typed into the page at `url` was submitted
        Put,         // add or edit the application of `url` (user and password empty)
        Malformed,   // a set or put without both separators: nothing runs
        Other,       // no command word: nothing runs
    };
    Kind kind = Kind::Other;
    std::string url;
    std::string user;
    std::string password;
};

// Reads a request: the text up to its first NUL (or all of it), which starts with one command
// word (foreground, finder, get, set, put); a text that starts with none asks for nothing.
PipeRequest parseRequest(std::string_view received);

// The two fields of a login reply: user + separator + password.
std::string loginReply(std::string_view user, std::string_view password);
// Splits a login reply at its first separator; a reply without one gives nothing.
bool splitLoginReply(std::string_view reply, std::string& user, std::string& password);

// The bytes sent for a reply or a request: the text cut to fit a message, then the NUL.
std::string messageBytes(std::string_view text);

// Requests as the form filler writes them.
std::string foregroundRequest();
std::string finderRequest(std::string_view url);
std::string getRequest(std::string_view url);
std::string setRequest(std::string_view url, std::string_view user, std::string_view password);
std::string putRequest(std::string_view url);

}  // namespace kestrova::fillerlink
