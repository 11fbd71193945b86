#pragma once

#include <string>

namespace kestrova::dozi {

// Where the program may be, in the order it is looked for.
struct ProgramPlaces {
    std::string userSettingsPath;  // the per-user settings file; its "ExePath" names the program's folder
    std::string hostFolder;        // the folder of this host; an unpacked copy keeps both programs together
    std::string searchPath;        // the PATH variable: an installed copy
    std::string installedProgram = "/usr/bin/kestrova";

    static ProgramPlaces forThisProcess();
};

inline constexpr const char* ProgramFileName = "kestrova";

// The program file to start: "kestrova" in the folder "ExePath" names, beside this host, in PATH
// or the installed one, the first that is an executable file. Empty when there is none.
std::string findProgram(const ProgramPlaces& places);

// Starts `program` without arguments, detached: in a session of its own, with its standard input
// and outputs on /dev/null, and never waited for (it is no child of this process, so nothing is
// left behind when it ends). True when it was started.
bool startDetached(const std::string& program);

}  // namespace kestrova::dozi
