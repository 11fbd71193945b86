#pragma once

#include "cli/Cli.h"
#include "settings/SettingsLocations.h"
#include "support/TempDir.h"

#include <filesystem>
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

// Settings locations in a folder of their own: an empty program folder and configuration folder,
// so no test sees the settings of the machine it runs on.
struct CliInstallation {
    TempDir dir;
    SettingsLocations locations;

    CliInstallation()
    {
        locations.programFolder = dir.file("program");
        locations.configFolder = dir.file("config");
        std::filesystem::create_directories(locations.programFolder);
        std::filesystem::create_directories(locations.configFolder);
    }
    // Writes "kestrovaplus.ini" beside the program with these lines under [Options].
    void writeIni(const std::string& lines) const
    {
        writeFile(locations.programFolder + "/kestrovaplus.ini", "[Options]\r\n" + lines);
    }
};

inline const SettingsLocations& isolatedLocations()
{
    static const CliInstallation installation;
    return installation.locations;
}

// Runs the tool in-process with `input` as its standard input.
inline CliRun runCliInProcess(const std::vector<std::string>& arguments, const std::string& input = "",
                              const SettingsLocations& locations = isolatedLocations())
{
    std::istringstream in(input);
    std::ostringstream out, err;
    CliRun run;
    run.exitCode = cli::runCli(arguments, in, out, err, locations);
    run.out = out.str();
    run.err = err.str();
    return run;
}

}  // namespace kestrova::test
