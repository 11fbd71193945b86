#pragma once

#include "repository/Cipher.h"
#include "repository/Reporter.h"
#include "repository/SecureBuffer.h"
#include "settings/RegistryInit.h"
#include "settings/SettingsLocations.h"
#include "settings/Translation.h"

#include <functional>
#include <iosfwd>
#include <memory>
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

// Prints what the core reports as one line on standard error.
class StreamReporter : public Reporter {
public:
    explicit StreamReporter(std::ostream& err) : err_(err) {}
    void report(const Report& report) override;

private:
    std::ostream& err_;
};

// What every command sees: the global options, its arguments, the three streams, the settings
// and the language of the program's installation.
class Context {
public:
    Context(std::istream& in, std::ostream& out, std::ostream& err, SettingsLocations locations);

    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    std::optional<Cipher> cipher;            // --cipher, when given
    std::optional<std::string> passKeyFile;  // --passkey, when given
    Arguments args;
    StreamReporter reporter;

    // The first line of standard input (read once, without echo on a terminal).
    std::string_view passphrase();
    // The value of an option that holds a secret. Given as "-", it is the next line of standard
    // input (after the passphrase line when the command has read one), read without echo on a
    // terminal where `prompt` asks for it, so the secret never shows in the process list.
    std::string secretValue(const std::string& given, const std::string& prompt);
    // The cipher to read and write repositories with: --cipher, else the setting.
    Cipher repositoryCipher();
    // The settings store, loaded on first use.
    RegistryInit& settings();
    // The program's folder, where its companion files (the word list) are.
    const std::string& programFolder() const { return locations_.programFolder; }
    // An English text of the program in the language of this installation.
    std::string translate(std::string_view english) const { return translation_.translate(english); }

private:
    SettingsLocations locations_;
    Translation translation_;
    std::unique_ptr<RegistryInit> settings_;
    std::optional<SecureBuffer> passphrase_;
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

// The cipher named on the command line: "xchacha", "aes" or "tripledes"; a usage error for any
// other name.
Cipher parseCipher(const std::string& name);

// Every command of the tool, in the order the usage lists them.
std::vector<Command> allCommands();

// Runs the tool on its arguments (without the program name); returns the exit code. Settings and
// language come from `locations` (those of this process by default).
int runCli(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out, std::ostream& err,
           const SettingsLocations& locations = SettingsLocations::forThisProcess());

}  // namespace kestrova::cli
