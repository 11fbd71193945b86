#include "cli/RepositorySession.h"

#include "repository/AutoBackup.h"
#include "repository/EventLog.h"
#include "repository/Login.h"
#include "repository/PassKey.h"

#include <fstream>
#include <ostream>

namespace kestrova::cli {

EventLogSession::EventLogSession(Context& context)
{
    EventLog& log = EventLog::instance();
    log.setReporter(&context.reporter);
    log.setTranslate([&context](const std::string& text) { return context.translate(text); });
}

EventLogSession::~EventLogSession()
{
    EventLog& log = EventLog::instance();
    log.open("", "");
    log.setReporter(nullptr);
    log.setTranslate({});
}

PasswordMap openRepositoryOrFail(Context& context, const std::string& path)
{
    if (!std::ifstream(path, std::ios::binary))
        throw CliError(FileError, "cannot read " + path);

    std::string passKeyMaterial;
    if (context.passKeyFile) {
        if (!std::ifstream(*context.passKeyFile, std::ios::binary))
            throw CliError(FileError, "cannot read " + *context.passKeyFile);
        passKeyMaterial = PassKey().readPassKey(*context.passKeyFile);
    }

    LoginResult login = firstAccessLogin(path, context.repositoryCipher(), context.passphrase(), passKeyMaterial);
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
    if (lock.failure() == WriterLock::Failure::Busy)
        throw CliError(FileError, "repository is busy: another program is saving " + path + "; try again");
    throw CliError(FileError, "cannot make the lock file " + WriterLock::lockPathFor(path));
}

void backupBeforeChange(Context& context, PasswordMap& repository)
{
    const RegistryInit& settings = context.settings();
    const BackupResult backup = backupRepository(repository, {settings.backupPath(), settings.NumBackups});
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
