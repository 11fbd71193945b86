// The kestrova program: the password manager's window.
#include "app/CVelmoraApp.h"
#include "platform/ProcessProtection.h"
#include "platform/WaylandSeat.h"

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

constexpr const char* UsageText =
    "usage: kestrova [REPOSITORY]\n"
    "       kestrova --help | --version\n"
    "Opens the password manager's window, on REPOSITORY when one is given; a program already\n"
    "running is brought forward instead. It needs a display (under xvfb-run when there is none).\n"
    "Qt's own options (such as -platform NAME) are accepted too.\n";

// Answers --help and --version on standard output; false when neither was asked for. Read before
// any QApplication exists, so that they work without a display.
bool answerInformationOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(UsageText, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("kestrova %s\n", KESTROVA_VERSION);
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // The open repository lives in this memory: no core files, no other process reading it.
    kestrova::platform::protectProcessMemory();
    if (answerInformationOption(argc, argv))
        return 0;
    if (!displayAvailable(argc, argv)) {
        std::fprintf(stderr, "kestrova: no display; run it under xvfb-run (xvfb-run kestrova) or in a desktop session\n");
        return 1;
    }
    kestrova::platform::avoidInputMethodWithoutSeat();
    QApplication application(argc, argv);
    // QApplication has taken its own options out of argv.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    kestrova::app::CVelmoraApp program(std::move(arguments));
    return program.run();
}
