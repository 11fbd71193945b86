#include "cli/CommandGroups.h"
#include "cli/RepositorySession.h"
#include "repository/EventLog.h"
#include "repository/Login.h"
#include "repository/RepositoryMerge.h"
#include "repository/WallClock.h"

#include <optional>
#include <ostream>

namespace kestrova::cli {

namespace {

// Opens the other copy by the login rules with the passphrase of standard input and its own
// --other-passkey when given, else the repository's --passkey. With a PassKey of its own, a copy
// whose passphrase is not the one typed opens by that PassKey alone. The copy is only read: a
// failed login ends the command before anything is written.
PasswordMap openOtherCopyOrFail(Context& context, const std::string& path, Cipher cipher)
{
    requireFileForReading(path, MaxRepositoryBytes);
    const Arguments& args = context.args;
    const bool ownPassKey = args.hasValue("--other-passkey");
    const std::optional<std::string> passKeyFile = ownPassKey ? args.value("--other-passkey") : context.passKeyFile;
    const SecureBuffer passKeyMaterial = passKeyFile ? passKeyMaterialOrFail(*passKeyFile) : SecureBuffer();

    LoginResult login = firstAccessLogin(path, cipher, context.passphrase(), passKeyMaterial);
    if (!login.succeeded() && ownPassKey && !context.passphrase().empty())
        login = firstAccessLogin(path, cipher, "", passKeyMaterial);
    if (!login.succeeded())
        throw CliError(WrongPassphrase, context.translate(login.abort->report.text) + " (" + path +
                                            "); nothing was merged");
    return std::move(*login.repository);
}

int mergeOtherCopy(Context& context)
{
    const Arguments& args = context.args;
    const Cipher otherCipher =
        args.hasValue("--other-cipher") ? parseCipher(args.value("--other-cipher")) : context.repositoryCipher();
    const WriterLock lock = lockForChangeOrFail(args.positional[0]);
    PasswordMap repository = openRepositoryOrFail(context, args.positional[0]);
    const PasswordMap other = openOtherCopyOrFail(context, args.positional[1], otherCipher);

    const MergeReport report = foldInto(repository, other, systemTime());
    if (!report.empty()) {
        backupBeforeChange(context, repository);
        saveRepositoryOrFail(context, repository);
        logEvent(report.summary(EventLog::MaxMessageLength));
    }
    context.out << report.summary() << "\n";
    for (const std::string& copy : report.conflicts)
        context.out << "conflict: " << copy << "\n";
    return Success;
}

}  // namespace

std::vector<Command> mergeCommands()
{
    return {
        {"merge", "REPO OTHER [--other-passkey FILE.pkf] [--other-cipher xchacha|aes|tripledes]", 2, 2,
         {"--other-passkey", "--other-cipher"}, {}, mergeOtherCopy},
    };
}

}  // namespace kestrova::cli
