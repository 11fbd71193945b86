#include "cli/RepositorySession.h"

#include "repository/RepositoryAccess.h"

namespace kestrova::cli {

PasswordMap openRepositoryOrFail(Context& context, const std::string& path)
{
    OpenResult result = openRepository(path, context.encryptionType(), context.passphrase());
    switch (result.status) {
    case OpenResult::Status::Opened:
        return std::move(*result.repository);
    case OpenResult::Status::WrongPassphrase:
        throw CliError(WrongPassphrase, "wrong passphrase for " + path + " (or not a repository of this cipher)");
    case OpenResult::Status::Unreadable:
        break;
    }
    throw CliError(FileError, "cannot read " + path);
}

void saveRepositoryOrFail(PasswordMap& repository)
{
    if (!repository.save(true))
        throw CliError(FileError, "cannot write " + repository.filePath());
}

}  // namespace kestrova::cli
