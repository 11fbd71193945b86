#pragma once

#include <string>
#include <vector>

namespace kestrova::app {

// The program's start: one instance per user, the language, the framework's settings, then the
// main window, which runs until the program ends.
class CVelmoraApp {
public:
    // The name the framework keeps the program's settings under.
    static constexpr const char* OrganizationName = "TolvaneSoft";
    static constexpr const char* ApplicationName = "Kestrova";

    // `arguments` are the program's arguments without the program name; the first one, as the
    // shell passes it, is the repository to open.
    explicit CVelmoraApp(std::vector<std::string> arguments);

    // Runs the program inside an existing QApplication and returns the exit status. A second
    // start asks the running program to show itself and returns 0 at once.
    int run();

private:
    std::vector<std::string> arguments_;
};

}  // namespace kestrova::app
