#include "cli/Cli.h"
#include "platform/ProcessProtection.h"

#include <iostream>

int main(int argc, char** argv)
{
    // The tool reads passphrases and prints secrets: its memory stays its own.
    kestrova::platform::protectProcessMemory();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return kestrova::cli::runCli(arguments, std::cin, std::cout, std::cerr);
}
