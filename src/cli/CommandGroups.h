#pragma once

#include "cli/Cli.h"

namespace kestrova::cli {

// create, ls, show, add, set, rm, find-url, favourites, tree
std::vector<Command> repositoryCommands();

}  // namespace kestrova::cli
