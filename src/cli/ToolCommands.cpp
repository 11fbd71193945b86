/*
 * Implements the commands that work on passwords rather than on the repository's structure:
 * generating one, rating its strength, searching the repository's texts and listing applications
 * whose expiration has passed. Each option is parsed and checked first, turning bad input into a
 * usage error, and then handed to a type from the tools library whose result is written to
 * standard output. Generation and rating find the word list in the program's folder. None of these
 * commands changes a file, so none takes the writer's lock.
 */
#include "cli/CommandGroups.h"
#include "cli/RepositorySession.h"
#include "platform/ProgramFolder.h"
#include "tools/ExpiredList.h"
#include "tools/PasswordGenerator.h"
#include "tools/PasswordStrength.h"
#include "tools/RepositorySearch.h"
#include "tools/WordList.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <ostream>
#include <regex>

namespace kestrova::cli {

namespace {

// Longer passwords than this are of no use and would only tie up memory.
constexpr int MaxPasswordLength = 4096;

int lengthOption(const Arguments& args)
{
    // from_chars takes no plus sign or blank and the end test rejects trailing text: "8" passes,
    // "+8", " 8" and "8x" fail, "-1" and "5000" fail the range, and a number too large for int
    // fails with result_out_of_range.
    const std::string text = args.value("--length", "8");
    int length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (error != std::errc() || end != text.data() + text.size() || length < 0 || length > MaxPasswordLength)
        throw CliError(UsageError, "--length needs a whole number from 0 to " + std::to_string(MaxPasswordLength) +
                                       ", not '" + text + "'");
    return length;
}

CharacterTypes typeOption(const Arguments& args)
{
    const std::string type = args.value("--type", "both");
    if (type == "both")
        return CharacterTypes::Both;
    if (type == "letters")
        return CharacterTypes::Letters;
    if (type == "numbers")
        return CharacterTypes::Numbers;
    throw CliError(UsageError, "unknown --type '" + type + "' (both, letters or numbers)");
}

int generatePassword(Context& context)
{
    const Arguments& args = context.args;
    GeneratorOptions options;
    options.length = lengthOption(args);
    options.type = typeOption(args);
    options.caseSensitive = args.has("--case-sensitive");
    options.special = args.has("--special");
    // --set replaces DefaultSpecialSet; an empty set is refused below only when special characters
    // are asked for and the password is not mnemonic.
    options.specialSet = args.value("--set", DefaultSpecialSet);
    // --mnemonic carries the language as its value, so hasValue decides the mode and value gives
    // the language.
    options.mnemonic = args.hasValue("--mnemonic");
    options.language = args.value("--mnemonic");

    if (options.special && !options.mnemonic && options.specialSet.empty())
        throw CliError(UsageError, "the special character set is empty");
    // The generator gets the path of the word list in the program's folder; that file is checked
    // below only for mnemonic passwords.
    const PasswordGenerator generator(platform::companionFolder(context.programFolder(), WordList::FileName));
    if (options.mnemonic) {
        const auto& languages = PasswordGenerator::Languages;
        if (std::find(languages.begin(), languages.end(), options.language) == languages.end())
            throw CliError(UsageError, "unknown language '" + options.language + "' (English, Espanol or Italiano)");
        if (options.type == CharacterTypes::Numbers)
            throw CliError(UsageError, "--mnemonic makes passwords of letters; it cannot be combined with --type numbers");
        // A stream that fails to open converts to false, which ends the command with FileError
        // before generation.
        if (!std::ifstream(generator.wordListPath()))
            throw CliError(FileError, "cannot read the word list " + generator.wordListPath());
    }

    const std::string password = generator.generate(options);
    // An empty mnemonic result is taken to mean no word of the asked length in that language,
    // reported as a usage error.
    if (options.mnemonic && password.empty())
        throw CliError(UsageError, "the word list has no " + options.language + " word of " +
                                       std::to_string(options.length) + " characters");
    context.out << password << "\n";
    return Success;
}

int ratePassword(Context& context)
{
    // The repository is opened before secretValue, so its passphrase is the first line of standard
    // input and a password given as "-" the next; without --repository the password is rated
    // against an empty map.
    const PasswordMap repository = context.args.hasValue("--repository")
                                       ? openRepositoryOrFail(context, context.args.value("--repository"))
                                       : PasswordMap();
    const std::string password = context.secretValue(context.args.positional[0], "Password to rate");
    const PasswordStrength estimator(platform::companionFolder(context.programFolder(), WordList::FileName));
    const StrengthRating rating = estimator.rate(password, repository);
    // Four numbers on one line, separated by blanks: total, then length, staticRules and
    // dictionaries of the rating.
    context.out << rating.total << " " << rating.length << " " << rating.staticRules << " " << rating.dictionaries << "\n";
    return Success;
}

// One result field on its line: line breaks and tabs of stored texts print as blanks.
std::string oneLine(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    return text;
}

int searchRepositoryCommand(Context& context)
{
    const PasswordMap repository = openRepositoryOrFail(context, context.args.positional[0]);
    SearchOptions options;
    options.caseSensitive = context.args.has("--case-sensitive");
    options.wholeWords = context.args.has("--whole-words");
    for (const SearchResult& result : searchRepository(repository, context.args.positional[1], options))
        context.out << oneLine(result.name) << "\t" << result.column << "\t" << oneLine(result.text) << "\n";
    return Success;
}

// "DD/MM/YYYY" or "DD/MM/YYYY HH:MM:SS" naming a real moment of local time.
std::time_t referenceTime(const std::string& text)
{
    static const std::regex form(R"((\d\d)/(\d\d)/(\d{4})( (\d\d):(\d\d):(\d\d))?)");
    std::smatch parts;
    // For a date alone, groups 5 to 7 are unmatched, so they read as 0 and pass the time checks.
    const auto number = [&](int index) { return parts[index].matched ? std::stoi(parts[index].str()) : 0; };
    if (std::regex_match(text, parts, form)) {
        // The regex fixes only the form; the time comes from expirationTime, and the checks below
        // require it to read back as the same date.
        const std::time_t time = expirationTime(text);
        std::tm local{};
        // A date that does not exist, such as 31/02/2024, either fails conversion or reads back
        // with another day or month, so it is refused; hour, minute and second are bounded by
        // hand.
        const bool valid = time != static_cast<std::time_t>(-1) && ::localtime_r(&time, &local) &&
                           local.tm_mday == number(1) && local.tm_mon + 1 == number(2) &&
                           local.tm_year + 1900 == number(3) && number(5) < 24 && number(6) < 60 && number(7) < 60;
        if (valid)
            return time;
    }
    throw CliError(UsageError, "--at needs a date \"DD/MM/YYYY\" or \"DD/MM/YYYY HH:MM:SS\", not '" + text + "'");
}

int listExpired(Context& context)
{
    std::optional<std::time_t> reference;
    // --at is parsed before the repository is opened, so a bad date ends as a usage error without
    // a login.
    if (context.args.hasValue("--at"))
        reference = referenceTime(context.args.value("--at"));
    const PasswordMap repository = openRepositoryOrFail(context, context.args.positional[0]);
    for (const ExpiredItem& item : expiredApplications(repository, reference))
        context.out << oneLine(item.name) << "\t" << oneLine(item.values.expiration) << "\n";
    return Success;
}

}  // namespace

std::vector<Command> toolCommands()
{
    // generate takes no positional word; strength takes one, the password or "-".
    return {
        {"generate", "[--length N] [--type both|letters|numbers] [--case-sensitive] [--special] [--set CHARS] [--mnemonic LANGUAGE]",
         0, 0, {"--length", "--type", "--set", "--mnemonic"}, {"--case-sensitive", "--special"}, generatePassword},
        {"strength", "PASSWORD|- [--repository REPO]", 1, 1, {"--repository"}, {}, ratePassword},
        {"search", "REPO TEXT [--case-sensitive] [--whole-words]", 2, 2, {}, {"--case-sensitive", "--whole-words"},
         searchRepositoryCommand},
        {"expired", "REPO [--at \"DD/MM/YYYY HH:MM:SS\"]", 1, 1, {"--at"}, {}, listExpired},
    };
}

}  // namespace kestrova::cli
