/*
 * Runs one command-line call. runCli reads the global options until the first word that does not
 * start with "--", looks up that word among allCommands(), parses the remaining words against that
 * command's option lists into Context::args, and runs the command. Every failure is thrown as a
 * CliError carrying its exit code, and usage errors also print the usage text. The Context reads
 * the settings and the passphrase lazily, on first use, so commands that need neither never touch
 * them.
 */
#include "cli/Cli.h"

#include "cli/CommandGroups.h"
#include "cli/RepositorySession.h"

#include <algorithm>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace kestrova::cli {

namespace {

constexpr const char* Program = "kestrova-cli";

std::string usageText()
{
    std::string text = std::string("usage: ") + Program +
                       " [--cipher xchacha|aes|tripledes] [--passkey FILE.pkf] COMMAND REPOSITORY [ARGUMENTS]\n"
                       "       " + Program + " --help | --version\n"
                       "The passphrase is read from the first line of standard input (an empty line: none).\n"
                       "A password given as '-' (--password, --extra, strength) is read from the next line\n"
                       "(--password before --extra), so that it does not show in the process list.\n"
                       "The cipher defaults to the EncryptionType setting; xchacha (XChaCha20-Poly1305 with\n"
                       "Argon2id) is recommended, and a file in that form is read as such whatever the cipher.\n"
                       "Commands:\n";
    // Lists commands in the order allCommands() gives them: repository commands first, then merge,
    // service and tool commands.
    for (const Command& command : allCommands())
        text += "  " + command.name + (command.usage.empty() ? "" : " " + command.usage) + "\n";
    text += "Exit status: 0 success, 1 usage error, 2 wrong passphrase, 3 file not readable or writable,\n"
            "4 no such application or it already exists.\n";
    return text;
}

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A word "--" ends the options, after which everything is positional. A value option takes the
// next word even when it starts with "--", and a repeated value option keeps its last value. A
// lone "-" is positional or a value, never an option. For example, with min 1 and max 2, three
// positional words give a usage error showing that command's usage.
Arguments parseCommandArguments(const Command& command, const std::vector<std::string>& words)
{
    Arguments args;
    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;  // what follows is text, even when it starts with "--"
            continue;
        }
        if (!optionsEnded && word.size() > 2 && word.starts_with("--")) {
            if (contains(command.valueOptions, word)) {
                if (i + 1 >= words.size())
                    throw CliError(UsageError, word + " needs a value");
                args.values[word] = words[++i];
                continue;
            }
            if (contains(command.flagOptions, word)) {
                args.flags.insert(word);
                continue;
            }
            throw CliError(UsageError, "unknown option " + word + " for " + command.name);
        }
        args.positional.push_back(word);
    }
    if (args.positional.size() < command.minPositional || args.positional.size() > command.maxPositional)
        throw CliError(UsageError, "usage: " + std::string(Program) + " " + command.name + " " + command.usage);
    return args;
}

// Reads one line from a terminal without showing what is typed, asking for it with `prompt`;
// nothing when standard input has ended.
std::optional<std::string> readHiddenLine(std::istream& in, std::ostream& err, const std::string& prompt)
{
    termios saved{};
    // Echo is switched off only when standard input is a terminal whose settings could be read.
    // With piped input, the line is read silently with no prompt.
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        err << prompt << ": " << std::flush;
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(in, line));
    // The saved settings are restored even when the read failed. The newline stands in for the
    // Enter key that was not echoed.
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        err << "\n";
    }
    if (!read)
        return std::nullopt;
    // Drops the carriage return of a CRLF line ending, so it is not taken as part of the secret.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

}  // namespace

Cipher parseCipher(const std::string& name)
{
    if (name == "aes")
        return Cipher::Aes;
    if (name == "tripledes")
        return Cipher::TripleDes;
    if (name == "xchacha")
        return Cipher::XChaCha;
    throw CliError(UsageError, "unknown cipher '" + name + "' (xchacha, aes or tripledes)");
}

void StreamReporter::report(const Report& report)
{
    std::string text = report.text;
    // Newlines become spaces, so each report is one error line behind the program name.
    std::replace(text.begin(), text.end(), '\n', ' ');
    err_ << Program << ": " << text << "\n";
}

Context::Context(std::istream& in, std::ostream& out, std::ostream& err, SettingsLocations locations)
    : in(in), out(out), err(err), reporter(err), locations_(std::move(locations)),
      translation_(Translation::forProgramFolder(locations_.programFolder))
{
}

// The settings are created and loaded on the first call only; every later call returns the same
// object.
RegistryInit& Context::settings()
{
    if (!settings_) {
        settings_ = std::make_unique<RegistryInit>(reporter, locations_);
        settings_->load();
    }
    return *settings_;
}

std::string Arguments::value(const std::string& option, const std::string& fallback) const
{
    auto found = values.find(option);
    return found == values.end() ? fallback : found->second;
}

// The passphrase is read once and cached. Standard input that has ended counts as an empty
// passphrase, not an error. The returned view points into the cached buffer and stays valid while
// the context lives.
std::string_view Context::passphrase()
{
    if (!passphrase_) {
        std::string typed = readHiddenLine(in, err, "Passphrase").value_or("");
        passphrase_ = SecureBuffer::takeFrom(typed);
    }
    return *passphrase_;
}

// Only the exact value "-" reads a line; any other value, even an empty one, is used as given.
// Ended input is a usage error here, unlike passphrase().
std::string Context::secretValue(const std::string& given, const std::string& prompt)
{
    if (given != "-")
        return given;
    std::optional<std::string> line = readHiddenLine(in, err, prompt);
    if (!line)
        throw CliError(UsageError, "standard input ended before the line of the " + prompt + " given as '-'");
    return std::move(*line);
}

// A --cipher option overrides the EncryptionType setting, and the settings are loaded only when no
// cipher was given.
Cipher Context::repositoryCipher()
{
    return cipher ? *cipher : cipherFromStored(settings().EncryptionType);
}

std::vector<Command> allCommands()
{
    std::vector<Command> commands = repositoryCommands();
    for (auto group : {mergeCommands, serviceCommands, toolCommands})
        for (Command& command : group())
            commands.push_back(std::move(command));
    return commands;
}

// The context is built before the try, so its output streams can still report the errors caught
// below.
int runCli(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out, std::ostream& err,
           const SettingsLocations& locations)
{
    Context context(in, out, err, locations);
    const EventLogSession logSession(context);
    try {
        size_t next = 0;
        // Global options are read only before the command name. For example, "--cipher aes open R"
        // sets the cipher, moves next to 2 and takes "open" as the command.
        while (next < arguments.size() && arguments[next].starts_with("--")) {
            const std::string& option = arguments[next];
            if (option == "--help") {
                out << usageText();
                return Success;
            }
            if (option == "--version") {
                out << Program << " " << KESTROVA_VERSION << "\n";
                return Success;
            }
            if (option == "--cipher" || option == "--passkey") {
                if (next + 1 >= arguments.size())
                    throw CliError(UsageError, option + " needs a value");
                if (option == "--cipher")
                    context.cipher = parseCipher(arguments[next + 1]);
                else
                    context.passKeyFile = arguments[next + 1];
                next += 2;
                continue;
            }
            throw CliError(UsageError, "unknown option " + option);
        }
        if (next >= arguments.size())
            throw CliError(UsageError, "no command given");

        const std::string& name = arguments[next];
        const auto commands = allCommands();
        // The first command with that name wins, so on a duplicate name an earlier group hides a
        // later one.
        auto command = std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return c.name == name; });
        if (command == commands.end())
            throw CliError(UsageError, "unknown command '" + name + "'");
        context.args = parseCommandArguments(
            *command, std::vector<std::string>(arguments.begin() + static_cast<long>(next) + 1, arguments.end()));
        return command->run(context);
    } catch (const CliError& error) {
        err << Program << ": " << error.what() << "\n";
        if (error.exitCode == UsageError)
            err << usageText();
        return error.exitCode;
    } catch (const std::exception& error) {
        err << Program << ": " << error.what() << "\n";
        return FileError;
    }
}

}  // namespace kestrova::cli
