/*
 * Carries out the steps the command functions share: tying the process-wide event log to one run,
 * checking a file before it is read whole, opening a repository by login, taking the writer's
 * lock, backing up and saving. Each failing step throws CliError with an exit code and one line,
 * which ends the command; only a backup that cannot be written is a warning on standard error
 * instead.
 */
#include "cli/RepositorySession.h"

#include "repository/AutoBackup.h"
#include "repository/EventLog.h"
#include "repository/FileIO.h"
#include "repository/Login.h"
#include "repository/PassKey.h"

#include <ostream>

namespace kestrova::cli {

EventLogSession::EventLogSession(Context& context)
{
    EventLog& log = EventLog::instance();
    // The reporter and the lambda both refer to the context, so this session must end before the
    // context does.
    log.setReporter(&context.reporter);
    log.setTranslate([&context](const std::string& text) { return context.translate(text); });
}

EventLogSession::~EventLogSession()
{
    EventLog& log = EventLog::instance();
    // The reporter and translation point at the context, so they are cleared here before it can go
    // away.
    log.open("", "");
    log.setReporter(nullptr);
    log.setTranslate({});
}

namespace {

std::string sizeText(std::uintmax_t bytes)
{
    constexpr std::uintmax_t GiB = std::uintmax_t(1) << 30, MiB = std::uintmax_t(1) << 20;
    // An exact multiple prints in the larger unit: MaxRepositoryBytes, 1 << 30, prints "1 GiB",
    // MaxPassKeyBytes "1 MiB", and 1500000 prints "1500000 bytes".
    if (bytes % GiB == 0)
        return std::to_string(bytes / GiB) + " GiB";
    if (bytes % MiB == 0)
        return std::to_string(bytes / MiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

void requireFileForReading(const std::string& path, std::uintmax_t maxBytes)
{
    switch (checkFileForReading(path, maxBytes)) {
    case FileForReading::Readable:
        return;
    case FileForReading::CannotOpen:
        throw CliError(FileError, "cannot read " + path);
    case FileForReading::Folder:
        throw CliError(FileError, path + " is a folder, not a file");
    case FileForReading::NotRegularFile:
        throw CliError(FileError, path + " is not a regular file");
    case FileForReading::TooLarge:
        throw CliError(FileError, path + " is larger than " + sizeText(maxBytes) + "; it is not read");
    }
    // Reached only for a result that none of the cases above handles.
    throw CliError(FileError, "cannot read " + path);
}

SecureBuffer passKeyMaterialOrFail(const std::string& path)
{
    requireFileForReading(path, MaxPassKeyBytes);
    return PassKey().readPassKey(path);
}

PasswordMap openRepositoryOrFail(Context& context, const std::string& path)
{
    requireFileForReading(path, MaxRepositoryBytes);
    // The PassKey file is checked and read only when --passkey was given; otherwise the material
    // is empty.
    const SecureBuffer passKeyMaterial = context.passKeyFile ? passKeyMaterialOrFail(*context.passKeyFile) : SecureBuffer();

    LoginResult login = firstAccessLogin(path, context.repositoryCipher(), context.passphrase(), passKeyMaterial);
    // The log is opened before the login result is tested, so the failed-login line below goes
    // into this repository's log.
    EventLog::instance().openForRepository(path);
    if (!login.succeeded()) {
        const LoginAbort& abort = *login.abort;
        logEvent(context.translate(abort.logMessage) + abort.logDetail);
        throw CliError(WrongPassphrase, context.translate(abort.report.text) + " (" + path + ")");
    }
    return std::move(*login.repository);
}

WriterLock lockForChangeOrFail(const std::string& path)
{
    WriterLock lock = WriterLock::acquire(path);
    if (lock)
        return lock;
    // Busy means another writer kept the lock for the whole wait; any other failure is the lock
    // file itself.
    if (lock.failure() == WriterLock::Failure::Busy)
        throw CliError(FileError, "repository is busy: another program is saving " + path + "; try again");
    throw CliError(FileError, "cannot make the lock file " + WriterLock::lockPathFor(path));
}

void backupBeforeChange(Context& context, PasswordMap& repository)
{
    const RegistryInit& settings = context.settings();
    const BackupResult backup = backupRepository(repository, {settings.backupPath(), settings.NumBackups});
    // Made but not written means a backup was due and its file failed; the change still goes
    // ahead.
    if (backup.made && !backup.written)
        context.err << "kestrova-cli: warning: the automatic backup could not be written to " << backup.target << "\n";
}

void saveRepositoryOrFail(Context& context, PasswordMap& repository)
{
    if (!repository.save())
        throw CliError(FileError, context.translate("Save Error : check file path") + " (" + repository.filePath() + ")");
}

void logEvent(const std::string& message)
{
    EventLog::instance().append(message);
}

}  // namespace kestrova::cli
