#include "cli/Cli.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return kestrova::cli::runCli(arguments, std::cin, std::cout, std::cerr);
}
