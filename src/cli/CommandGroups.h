#pragma once

#include "cli/Cli.h"

namespace kestrova::cli {

// create, ls, show, add, set, rm, find-url, favourites, tree
std::vector<Command> repositoryCommands();

// merge
std::vector<Command> mergeCommands();

// export, import, log, passkey, tree-move, tree-delete
std::vector<Command> serviceCommands();

// generate, strength, search, expired
std::vector<Command> toolCommands();

}  // namespace kestrova::cli
