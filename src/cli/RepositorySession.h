#pragma once

#include "cli/Cli.h"
#include "repository/PasswordMap.h"

namespace kestrova::cli {

// Opens the repository at `path` with the passphrase from standard input; ends the command with
// the matching exit code when the file cannot be read or the passphrase is wrong.
PasswordMap openRepositoryOrFail(Context& context, const std::string& path);

// Writes the repository back to its file; ends the command when that fails.
void saveRepositoryOrFail(PasswordMap& repository);

}  // namespace kestrova::cli
