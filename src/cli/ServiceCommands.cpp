/*
 * Implements the maintenance commands: export to a text model, CSV or XML, import of a text model,
 * printing the event log, making a PassKey, and moving or deleting nodes of the group tree.
 * Changing commands take the writer's lock before opening the repository and save only after their
 * change succeeded, so a failing step throws before anything is written back. The tree commands
 * parse the stored tree text into a GroupTree, edit it, and write it back whole through saveTree.
 * The reporter and translator handed to the core carry its messages to standard error in the
 * installation's language.
 */
#include "cli/CommandGroups.h"
#include "cli/RepositorySession.h"
#include "repository/EventLog.h"
#include "repository/Export.h"
#include "repository/GroupTree.h"
#include "repository/PassKey.h"

#include <ostream>

namespace kestrova::cli {

namespace {

TranslateFunction translatorOf(const Context& context)
{
    // The lambda holds the context by reference, so the function must not be kept past the
    // command's run.
    return [&context](const std::string& text) { return context.translate(text); };
}

int exportRepository(Context& context)
{
    // The format is checked before the repository is opened, so a wrong one ends as a usage error
    // without a login; export only reads, so no lock is taken.
    const std::string format = context.args.value("--format", "model");
    if (format != "model" && format != "csv" && format != "xml")
        throw CliError(UsageError, "unknown export format '" + format + "' (model, csv or xml)");
    PasswordMap repository = openRepositoryOrFail(context, context.args.positional[0]);
    const std::string& target = context.args.positional[1];

    bool written = false;
    if (format == "model")
        written = repository.exportTextModel(target);
    else if (format == "csv")
        written = exportCsv(repository, target, context.reporter, translatorOf(context));
    else
        written = exportXml(repository, target, context.reporter, translatorOf(context));
    if (!written)
        throw CliError(FileError, context.translate("Error saving file") + " (" + target + ")");
    logEvent(context.translate("Repository successfully exported in ") + target);
    return Success;
}

int importModel(Context& context)
{
    const std::string& path = context.args.positional[0];
    const std::string& model = context.args.positional[1];
    const WriterLock lock = lockForChangeOrFail(path);
    // The model is checked before the login, so a missing, non-regular or oversized model ends
    // with FileError without reading the repository.
    requireFileForReading(model, MaxRepositoryBytes);
    PasswordMap repository = openRepositoryOrFail(context, path);
    backupBeforeChange(context, repository);
    // A failed import throws before the save, so the repository file is unchanged, though the
    // backup above is already made.
    if (!repository.importTextModel(model))
        throw CliError(FileError, context.translate("Error Importing data") + " (" + model + ")");
    saveRepositoryOrFail(context, repository);
    logEvent(model + context.translate(" was successfully imported") + context.translate(" in ") + path + ".");
    return Success;
}

int printLog(Context& context)
{
    // The returned map is discarded: the call serves for its login check and for opening this
    // repository's event log, which readAll then reads, so the log prints only after a correct
    // passphrase.
    openRepositoryOrFail(context, context.args.positional[0]);
    context.out << EventLog::instance().readAll();
    return Success;
}

int makePassKey(Context& context)
{
    // Without --and, andMode stays false, so --or sets nothing on the request and only takes part
    // in this check.
    if (context.args.has("--and") && context.args.has("--or"))
        throw CliError(UsageError, "--and and --or exclude each other");
    const WriterLock lock = lockForChangeOrFail(context.args.positional[0]);
    PasswordMap repository = openRepositoryOrFail(context, context.args.positional[0]);
    PassKeyRequest request;
    request.path = context.args.positional[1];
    request.andMode = context.args.has("--and");
    request.hardwareBound = context.args.has("--hardware");
    request.invalidateOld = context.args.has("--invalidate");

    backupBeforeChange(context, repository);
    // No save follows in this function; a failed save arrives as SaveFailed among the statuses
    // below.
    const PassKeyGeneration generation = generatePassKey(repository, request);
    switch (generation.status) {
    case PassKeyGeneration::Status::Generated:
        context.out << generation.message;
        if (!generation.message.ends_with("\n"))
            context.out << "\n";
        return Success;
    case PassKeyGeneration::Status::InvalidFileName:
        throw CliError(UsageError, context.translate(generation.message) + " (" + request.path + ")");
    case PassKeyGeneration::Status::InvalidVolume:
    case PassKeyGeneration::Status::WriteFailed:
    case PassKeyGeneration::Status::SaveFailed:
        break;
    }
    // InvalidVolume, WriteFailed and SaveFailed leave the switch and end here with FileError.
    throw CliError(FileError, context.translate(generation.message) + " (" + request.path + ")");
}

// Reads the repository's group tree whole; a tree that does not read whole is not changed.
GroupTree readTreeOrFail(Context& context, const PasswordMap& repository)
{
    GroupTree tree;
    // Any result other than Ok ends the command, so a partly read tree is never written back over
    // the stored one.
    if (tree.readTreeText(repository.treeText(), &context.reporter, translatorOf(context)) != GroupTree::ReadResult::Ok)
        throw CliError(FileError, "the group tree of the repository is damaged; nothing was changed");
    return tree;
}

void saveTree(Context& context, PasswordMap& repository, const GroupTree& tree)
{
    // The backup keeps the tree as loaded, since setTreeText below changes only the map in memory
    // until the save.
    backupBeforeChange(context, repository);
    repository.setTreeText(tree.writeTreeText());
    saveRepositoryOrFail(context, repository);
}

int moveTreeNode(Context& context)
{
    const auto& positional = context.args.positional;
    const bool toRoot = context.args.has("--root");
    // Exactly one of --root and a third positional word is needed: --root with two words, or a
    // TARGET without --root, passes; both, or neither, is a usage error.
    if (toRoot == (positional.size() == 3))
        throw CliError(UsageError, "give either a TARGET group or --root");
    const WriterLock lock = lockForChangeOrFail(positional[0]);
    PasswordMap repository = openRepositoryOrFail(context, positional[0]);
    GroupTree tree = readTreeOrFail(context, repository);

    GroupTree::Node* node = tree.findByName(positional[1]);
    if (!node)
        throw CliError(ApplicationError, "no group or application named '" + positional[1] + "' in the tree");
    // --root reaches moveToGroup as GroupTree::RootMarker in place of a group name.
    const std::string target = toRoot ? GroupTree::RootMarker : positional[2];
    switch (tree.moveToGroup(node, target, context.reporter, translatorOf(context))) {
    case GroupTree::MoveResult::Moved:
        saveTree(context, repository, tree);
        return Success;
    // Unchanged is not a failure: the command exits with Success after the notice, and nothing is
    // saved.
    case GroupTree::MoveResult::Unchanged:
        context.err << "kestrova-cli: '" << positional[1] << "' cannot move into itself; nothing was changed\n";
        return Success;
    case GroupTree::MoveResult::TargetNotFound:
        break;
    }
    // TargetNotFound ends with ApplicationError and no save.
    return ApplicationError;
}

int deleteTreeGroup(Context& context)
{
    const std::string& group = context.args.positional[1];
    const WriterLock lock = lockForChangeOrFail(context.args.positional[0]);
    PasswordMap repository = openRepositoryOrFail(context, context.args.positional[0]);
    GroupTree tree = readTreeOrFail(context, repository);
    GroupTree::Node* node = tree.findByName(group);
    if (!node)
        throw CliError(ApplicationError, "no group named '" + group + "' in the tree");
    // A refused deletion returns ApplicationError without a line of its own and without saving.
    if (!tree.deleteNode(node, context.reporter, translatorOf(context)))
        return ApplicationError;
    saveTree(context, repository, tree);
    return Success;
}

}  // namespace

std::vector<Command> serviceCommands()
{
    // tree-move accepts two or three positional words; moveTreeNode decides whether the count fits
    // --root.
    return {
        {"export", "REPO --format model|csv|xml OUT", 2, 2, {"--format"}, {}, exportRepository},
        {"import", "REPO MODEL", 2, 2, {}, {}, importModel},
        {"log", "REPO", 1, 1, {}, {}, printLog},
        {"passkey", "REPO OUT.pkf [--and|--or] [--hardware] [--invalidate]", 2, 2, {}, {"--and", "--or", "--hardware", "--invalidate"}, makePassKey},
        {"tree-move", "REPO NAME TARGET|--root", 2, 3, {}, {"--root"}, moveTreeNode},
        {"tree-delete", "REPO GROUP", 2, 2, {}, {}, deleteTreeGroup},
    };
}

}  // namespace kestrova::cli
