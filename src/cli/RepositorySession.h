#pragma once

#include "cli/Cli.h"
#include "repository/PasswordMap.h"
#include "repository/WriterLock.h"

#include <cstdint>

namespace kestrova::cli {

// Ties the process-wide event log to one run of the tool: its error boxes go to standard error
// in the tool's language, and it is closed again when the run ends.
class EventLogSession {
public:
    explicit EventLogSession(Context& context);
    ~EventLogSession();
    EventLogSession(const EventLogSession&) = delete;
    EventLogSession& operator=(const EventLogSession&) = delete;
};

// The largest files the tool reads whole: a repository or a text model, and a PassKey file.
constexpr std::uintmax_t MaxRepositoryBytes = std::uintmax_t(1) << 30;
constexpr std::uintmax_t MaxPassKeyBytes = std::uintmax_t(1) << 20;

// Ends the command with FileError and one line unless `path` is a regular file of at most
// `maxBytes` that can be read: a folder, a device, a pipe or an oversized file is never read.
void requireFileForReading(const std::string& path, std::uintmax_t maxBytes);

// The key material of the PassKey file at `path`; ends the command when the file cannot be read.
SecureBuffer passKeyMaterialOrFail(const std::string& path);

// Opens the repository at `path` by the login rules, with the passphrase from standard input and
// the PassKey of --passkey, and opens its event log. Ends the command with the matching exit code
// when the file cannot be read or the login fails; a failed login writes its warning line into
// the repository's log first.
PasswordMap openRepositoryOrFail(Context& context, const std::string& path);

// The writer's lock of the repository at `path`, taken before a command loads it to change it and
// held until the change is saved, so that command-line writers take turns with each other and
// with the window. Ends the command with FileError when another writer keeps it for
// WriterLock::DefaultWait ("repository is busy") or when the lock file cannot be made.
WriterLock lockForChangeOrFail(const std::string& path);

// The automatic backup that precedes every change of a repository file (when the settings ask
// for one). A backup that cannot be written is reported and does not stop the change.
void backupBeforeChange(Context& context, PasswordMap& repository);

// Writes the repository back to its file; ends the command when that fails.
void saveRepositoryOrFail(Context& context, PasswordMap& repository);

// Appends a line, already in the program's language, to the open repository's event log.
void logEvent(const std::string& message);

}  // namespace kestrova::cli
