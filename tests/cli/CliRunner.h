#pragma once

#include "cli/Cli.h"

#include <sstream>
#include <string>
#include <vector>

namespace kestrova::test {

// The outcome of one run of kestrova-cli.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the tool in-process with `input` as its standard input.
inline CliRun runCliInProcess(const std::vector<std::string>& arguments, const std::string& input = "")
{
    std::istringstream in(input);
    std::ostringstream out, err;
    CliRun run;
    run.exitCode = cli::runCli(arguments, in, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

}  // namespace kestrova::test
