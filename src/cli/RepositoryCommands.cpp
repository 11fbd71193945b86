/*
 * Implements the commands that create a repository and read or change its applications and group
 * tree; repositoryCommands pairs each with its name, usage and positional counts. Every changing
 * command takes the writer's lock first, then opens the repository, checks the name, reads the
 * values, backs up, changes the map, places it in the tree, saves and logs, in that order. A
 * CliError thrown before the save ends the command, so the changed map is never written. Reading
 * commands open the repository without the lock; ls, find-url and favourites write their lines
 * through LineBlocks.
 */
#include "cli/CommandGroups.h"
#include "cli/RepositorySession.h"
#include "repository/EventLog.h"
#include "repository/GroupTree.h"
#include "repository/RepositoryAccess.h"

#include <filesystem>
#include <ostream>
#include <string_view>

namespace kestrova::cli {

namespace {

// Every option of add and set takes a value; one not given reads as the empty string through
// Arguments::value.
const std::vector<std::string> ValueOptions{"--username", "--password", "--note", "--url", "--expires", "--extra", "--group"};

// The values of the options; a password given as "-" is read from standard input, --password first.
ApplicationValues valuesFromOptions(Context& context)
{
    const Arguments& args = context.args;
    std::string password = context.secretValue(args.value("--password"), "Password");
    std::string extra = context.secretValue(args.value("--extra"), "Extra password");
    return {args.value("--username"), std::move(password),  args.value("--note"),
            args.value("--url"),      args.value("--expires"), std::move(extra)};
}

const std::string& nameArgument(const Context& context)
{
    // positional[1] always exists here: show, add, set and rm all declare exactly two positional
    // words, REPO and NAME.
    const std::string& name = context.args.positional[1];
    if (name.empty())
        throw CliError(UsageError, "the application name is empty");
    return name;
}

void placeInTree(PasswordMap& repository, const std::string& name, const std::string& group)
{
    // Both failures throw after the application is already in the map in memory but before any
    // save, so the file keeps its old contents.
    switch (placeApplicationInTree(repository, name, group)) {
    case TreePlacement::Placed:
        return;
    case TreePlacement::NoSuchGroup:
        throw CliError(ApplicationError, "no group named '" + group + "'");
    case TreePlacement::TreeUnreadable:
        throw CliError(FileError, "the group tree of the repository is damaged; nothing was changed");
    }
}

int createRepository(Context& context)
{
    const std::string& path = context.args.positional[0];
    // The lock comes before the existence test, so another writer holding it cannot make the file
    // between the test and the save.
    const WriterLock lock = lockForChangeOrFail(path);
    if (std::filesystem::exists(path))
        throw CliError(FileError, path + " already exists");
    // A repository without a passphrase could never be opened again: the window refuses it too.
    if (context.passphrase().empty())
        throw CliError(UsageError, "the passphrase is empty");
    // The cipher is --cipher when given, else the setting; the new map holds only the passphrase
    // and the default group tree, its group names translated into the installation's language.
    PasswordMap repository(path, context.repositoryCipher());
    repository.setPassphrase(context.passphrase());
    repository.setTreeText(GroupTree::defaultTreeText([&](const std::string& text) { return context.translate(text); }));
    saveRepositoryOrFail(context, repository);
    // The log is opened only after the save succeeded; a failed save ends the command before any
    // log is opened for the path.
    EventLog::instance().openForRepository(path);
    logEvent(context.translate("Repository Saved."));
    return Success;
}

// Lines gathered into blocks of about 64 KiB, each written to the stream at once: a listing of a
// hundred thousand names makes a few dozen writes instead of two stream insertions a name.
class LineBlocks {
public:
    // The reserve covers a full block plus the line that crosses the limit, for lines up to 256
    // bytes, so most appends do not reallocate.
    explicit LineBlocks(std::ostream& out) : out_(out) { block_.reserve(BlockSize + 256); }
    ~LineBlocks() { flush(); }
    LineBlocks(const LineBlocks&) = delete;
    LineBlocks& operator=(const LineBlocks&) = delete;

    void add(std::string_view line)
    {
        block_.append(line).push_back('\n');
        // The test follows the append, so a block can exceed BlockSize by one line: with 100-byte
        // names (101 bytes with the newline) the first write comes after 649 lines, 65549 bytes.
        if (block_.size() >= BlockSize)
            flush();
    }
    void flush()
    {
        // The destructor calls this too; an empty block writes zero bytes.
        out_.write(block_.data(), static_cast<std::streamsize>(block_.size()));
        block_.clear();
    }

private:
    static constexpr std::size_t BlockSize = 64 * 1024;
    std::ostream& out_;
    std::string block_;
};

int printLines(Context& context, const std::vector<std::string>& lines)
{
    LineBlocks blocks(context.out);
    for (const std::string& line : lines)
        blocks.add(line);
    return Success;
}

int listApplications(Context& context)
{
    // Listing only reads, so no writer's lock is taken.
    const PasswordMap repository = openRepositoryOrFail(context, context.args.positional[0]);
    LineBlocks blocks(context.out);
    repository.forEachName([&blocks](std::string_view name) { blocks.add(name); });
    return Success;
}

int showApplication(Context& context)
{
    PasswordMap repository = openRepositoryOrFail(context, context.args.positional[0]);
    const std::string& name = nameArgument(context);
    if (!repository.hasApplication(name))
        throw CliError(ApplicationError, "no application named '" + name + "'");
    const ApplicationValues values = repository.getApplication(name);
    // Every field prints in the clear on standard output, one per line, empty ones included.
    context.out << "Name: " << name << "\n"
                << "Username: " << values.username << "\n"
                << "Password: " << values.password << "\n"
                << "Note: " << values.note << "\n"
                << "URL: " << values.url << "\n"
                << "Expiration: " << values.expiration << "\n"
                << "Extra: " << values.extraPassword << "\n";
    return Success;
}

int addApplication(Context& context)
{
    const WriterLock lock = lockForChangeOrFail(context.args.positional[0]);
    PasswordMap repository = openRepositoryOrFail(context, context.args.positional[0]);
    const std::string& name = nameArgument(context);
    // The name is tested before valuesFromOptions, so secrets given as "-" are not read from
    // standard input when the command would fail anyway.
    if (repository.hasApplication(name))
        throw CliError(ApplicationError, "an application named '" + name + "' already exists");
    const ApplicationValues values = valuesFromOptions(context);
    // The backup is made from the repository as loaded, before the change below.
    backupBeforeChange(context, repository);
    repository.addApplication(name, values);
    placeInTree(repository, name, context.args.value("--group"));
    saveRepositoryOrFail(context, repository);
    logEvent(context.translate("Repository Saved."));
    return Success;
}

int setApplication(Context& context)
{
    const WriterLock lock = lockForChangeOrFail(context.args.positional[0]);
    PasswordMap repository = openRepositoryOrFail(context, context.args.positional[0]);
    const std::string& name = nameArgument(context);
    // Taken before setApplication, which fills in a missing application, so --group places only a
    // new one; for an existing application it is ignored.
    const bool isNew = !repository.hasApplication(name);
    const ApplicationValues values = valuesFromOptions(context);
    backupBeforeChange(context, repository);
    repository.setApplication(name, values);
    if (isNew)
        placeInTree(repository, name, context.args.value("--group"));
    saveRepositoryOrFail(context, repository);
    logEvent(context.translate("Repository Saved."));
    return Success;
}

int removeApplication(Context& context)
{
    const WriterLock lock = lockForChangeOrFail(context.args.positional[0]);
    PasswordMap repository = openRepositoryOrFail(context, context.args.positional[0]);
    const std::string& name = nameArgument(context);
    if (!repository.hasApplication(name))
        throw CliError(ApplicationError, "no application named '" + name + "'");
    backupBeforeChange(context, repository);
    removeApplicationEverywhere(repository, name);
    saveRepositoryOrFail(context, repository);
    logEvent(context.translate("Application ") + name + context.translate(" deleted"));
    return Success;
}

int findByUrl(Context& context)
{
    PasswordMap repository = openRepositoryOrFail(context, context.args.positional[0]);
    // Four lines: the match's name, username, password and extra password, in that order.
    const UrlMatch match = repository.findByUrl(context.args.positional[1]);
    return printLines(context, {match.name, match.username, match.password, match.extraPassword});
}

int listFavourites(Context& context)
{
    return printLines(context, openRepositoryOrFail(context, context.args.positional[0]).favourites());
}

int printTree(Context& context)
{
    PasswordMap repository = openRepositoryOrFail(context, context.args.positional[0]);
    // The tree text is written as stored, with no newline added.
    context.out << repository.treeText();
    return Success;
}

}  // namespace

std::vector<Command> repositoryCommands()
{
    // Shared by add and set; "-" marks the two values that may come from standard input.
    const std::string valueUsage = "[--username V] [--password V|-] [--note V] [--url V] [--expires V] [--extra V|-] [--group G]";
    return {
        {"create", "REPO", 1, 1, {}, {}, createRepository},
        {"ls", "REPO", 1, 1, {}, {}, listApplications},
        {"show", "REPO NAME", 2, 2, {}, {}, showApplication},
        {"add", "REPO NAME " + valueUsage, 2, 2, ValueOptions, {}, addApplication},
        {"set", "REPO NAME " + valueUsage, 2, 2, ValueOptions, {}, setApplication},
        {"rm", "REPO NAME", 2, 2, {}, {}, removeApplication},
        {"find-url", "REPO TEXT", 2, 2, {}, {}, findByUrl},
        {"favourites", "REPO", 1, 1, {}, {}, listFavourites},
        {"tree", "REPO", 1, 1, {}, {}, printTree},
    };
}

}  // namespace kestrova::cli
