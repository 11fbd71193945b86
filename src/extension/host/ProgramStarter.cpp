#include "extension/host/ProgramStarter.h"

#include "platform/ProgramFolder.h"
#include "settings/SettingsLocations.h"
#include "settings/UserSettingsFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kestrova::dozi {

namespace {

bool isExecutableFile(const std::string& path)
{
    struct stat status{};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string inFolder(std::string_view folder)
{
    return std::string(folder) + "/" + ProgramFileName;
}

std::string fromSettings(const std::string& settingsPath)
{
    const auto settings = UserSettingsFile::open(settingsPath);
    if (!settings)
        return {};
    const auto folder = settings->readString("ExePath");
    return folder ? inFolder(*folder) : std::string();
}

// The first executable "kestrova" in the folders of a PATH value. Empty entries (the current
// folder) are passed over: the browser's working folder is no place to run programs from.
std::string fromSearchPath(std::string_view searchPath)
{
    while (!searchPath.empty()) {
        const std::size_t end = searchPath.find(':');
        const std::string_view folder = searchPath.substr(0, end);
        if (!folder.empty() && folder.front() == '/' && isExecutableFile(inFolder(folder)))
            return inFolder(folder);
        if (end == std::string_view::npos)
            break;
        searchPath.remove_prefix(end + 1);
    }
    return {};
}

// Runs in the forked children (only async-signal-safe calls): tells the parent why the start
// failed and ends.
[[noreturn]] void failStart(int reportError)
{
    const int error = errno;
    (void)!::write(reportError, &error, sizeof error);
    ::_exit(127);
}

// Runs in the forked children: only async-signal-safe calls until exec.
[[noreturn]] void becomeProgram(const char* program, int reportError)
{
    const int nothing = ::open("/dev/null", O_RDWR);
    if (nothing < 0 || ::dup2(nothing, STDIN_FILENO) < 0 || ::dup2(nothing, STDOUT_FILENO) < 0 ||
        ::dup2(nothing, STDERR_FILENO) < 0)
        failStart(reportError);
    if (nothing > STDERR_FILENO)
        ::close(nothing);
    // The host ignores SIGPIPE for itself; the program starts with the default handling.
    struct sigaction defaultAction{};
    defaultAction.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &defaultAction, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    char* const arguments[] = {const_cast<char*>(program), nullptr};
    ::execve(program, arguments, environ);
    failStart(reportError);
}

}  // namespace

ProgramPlaces ProgramPlaces::forThisProcess()
{
    ProgramPlaces places;
    places.userSettingsPath = SettingsLocations::forThisProcess().userSettingsPath();
    places.hostFolder = platform::programFolder();
    if (const char* path = std::getenv("PATH"))
        places.searchPath = path;
    return places;
}

std::string findProgram(const ProgramPlaces& places)
{
    for (const std::string& candidate : {fromSettings(places.userSettingsPath), inFolder(places.hostFolder),
                                         fromSearchPath(places.searchPath), places.installedProgram})
        if (isExecutableFile(candidate))
            return candidate;
    return {};
}

bool startDetached(const std::string& program)
{
    // Exec failures come back through a pipe that closes by itself when exec succeeds.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        // The child leaves this session and forks the program, then ends at once: the program is
        // left to init and never becomes a zombie of this host.
        ::close(report[0]);
        if (::setsid() < 0)
            failStart(report[1]);
        const pid_t grandchild = ::fork();
        if (grandchild < 0)
            failStart(report[1]);
        if (grandchild > 0)
            ::_exit(0);
        becomeProgram(program.c_str(), report[1]);
    }
    ::close(report[1]);
    bool started = false;
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        int error = 0;
        ssize_t got;
        while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        started = got == 0;
    }
    ::close(report[0]);
    return started;
}

}  // namespace kestrova::dozi
