// The kestrova program: the password manager's window.
#include "app/CVelmoraApp.h"
#include "platform/ProcessProtection.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Qt cannot start without a display unless a platform is named.
bool displayAvailable(int argc, char** argv)
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // The open repository lives in this memory: no core files, no other process reading it.
    kestrova::platform::protectProcessMemory();
    if (!displayAvailable(argc, argv)) {
        std::fprintf(stderr, "kestrova: no display; run it under xvfb-run (xvfb-run kestrova) or in a desktop session\n");
        return 1;
    }
    QApplication application(argc, argv);
    // QApplication has taken its own options out of argv.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    kestrova::app::CVelmoraApp program(std::move(arguments));
    return program.run();
}
