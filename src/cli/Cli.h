#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrova::cli {

enum ExitCode {
    Success = 0,
    UsageError = 1,
    WrongPassphrase = 2,
    FileError = 3,
    ApplicationError = 4,  // no such application, or it already exists
};

// Ends a command with an exit code and one line on standard error.
class CliError : public std::runtime_error {
public:
    CliError(int exitCode, const std::string& message) : std::runtime_error(message), exitCode(exitCode) {}
    int exitCode;
};

// A command's arguments after its name: positional words, options with a value, bare flags.
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;

    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
    std::string value(const std::string& option, const std::string& fallback = "") const;
    bool hasValue(const std::string& option) const { return values.count(option) != 0; }
};

// What every command sees: the global options, its arguments and the three streams.
class Context {
public:
    Context(std::istream& in, std::ostream& out, std::ostream& err) : in(in), out(out), err(err) {}

    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    std::optional<int> cipher;  // --cipher, when given
    Arguments args;

    // The first line of standard input (read once, without echo on a terminal).
    const std::string& passphrase();
    // The encryption type to read and write repositories with.
    int encryptionType() const;

private:
    std::optional<std::string> passphrase_;
};

struct Command {
    std::string name;
    std::string usage;  // the arguments after the name, e.g. "REPO NAME"
    size_t minPositional = 0;
    size_t maxPositional = 0;
    std::vector<std::string> valueOptions;
    std::vector<std::string> flagOptions;
    std::function<int(Context&)> run;
};

// Every command of the tool, in the order the usage lists them.
std::vector<Command> allCommands();

// Runs the tool on its arguments (without the program name); returns the exit code.
int runCli(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace kestrova::cli
