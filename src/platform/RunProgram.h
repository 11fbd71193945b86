#pragma once

#include <string>
#include <vector>

namespace kestrova::platform {

// How a program run ended.
struct ProgramRun {
    bool started = false;  // false: the program could not be found or started
    int exitCode = -1;     // the exit status; -1 when it did not exit normally
    std::string output;    // what it wrote on its standard output

    bool succeeded() const { return started && exitCode == 0; }
};

// Runs a program (looked up in PATH unless the name holds a "/") without a shell, with its
// standard input and error on /dev/null, waits for it and collects its standard output.
ProgramRun runProgram(const std::vector<std::string>& arguments);

}  // namespace kestrova::platform
