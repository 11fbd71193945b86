// kestrova-dozi: the native-messaging host of the browser form filler. The browser starts it for
// the extension and talks to it on standard input and output; the program's Options page runs it
// with --register or --unregister.
#include "extension/host/CallerCheck.h"
#include "extension/host/HostManifests.h"
#include "extension/host/HostRequest.h"
#include "extension/host/HostSession.h"
#include "extension/host/ProgramStarter.h"
#include "fillerlink/PipeClient.h"
#include "fillerlink/PipeServer.h"
#include "platform/ProcessProtection.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kestrova;

namespace {

constexpr const char* Usage =
    "Usage: kestrova-dozi --register | --unregister | --help | --version\n"
    "The native-messaging host of Kestrova Dozi, the browser form filler. The browser starts it\n"
    "for the extension and exchanges messages with it on standard input and output.\n"
    "  --register    write the host manifests for Chromium, Google Chrome, Brave and Firefox\n"
    "  --unregister  remove them\n"
    "  --help        show this text\n"
    "  --version     show the version\n";

int reportFailures(const dozi::ManifestFailures& failures)
{
    for (const std::string& failure : failures)
        std::cerr << "kestrova-dozi: " << failure << std::endl;
    return failures.empty() ? 0 : 1;
}

int registerHost()
{
    std::error_code error;
    const std::string hostPath = std::filesystem::canonical("/proc/self/exe", error).string();
    if (error) {
        std::cerr << "kestrova-dozi: cannot find the path of this program: " << error.message() << std::endl;
        return 1;
    }
    return reportFailures(dozi::registerHost(dozi::ManifestFolders::forThisUser(), hostPath));
}

int serveBrowser()
{
    // A browser that closes the port while a reply is written must not kill the host mid-way
    // through other replies: the write fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string socketPath = fillerlink::PipeServer::defaultSocketPath();
    const fillerlink::PipeClient socket(socketPath);
    const dozi::HostRequest requests(socket, [] {
        const std::string program = dozi::findProgram(dozi::ProgramPlaces::forThisProcess());
        if (program.empty()) {
            std::cerr << "kestrova-dozi: Kestrova is not installed where it is looked for" << std::endl;
            return false;
        }
        const bool started = dozi::startDetached(program);
        if (!started)
            std::cerr << "kestrova-dozi: cannot start " << program << std::endl;
        return started;
    });
    dozi::serveNativeMessages(STDIN_FILENO, STDOUT_FILENO, requests);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The host carries logins between the browser and the program: its memory stays its own.
    platform::protectProcessMemory();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        std::cerr << Usage;
        return 1;
    }
    const std::string& first = arguments.front();
    if (arguments.size() == 1) {
        if (first == "--help") {
            std::cout << Usage;
            return 0;
        }
        if (first == "--version") {
            std::cout << "kestrova-dozi " KESTROVA_VERSION "\n";
            return 0;
        }
        if (first == "--register")
            return registerHost();
        if (first == "--unregister")
            return reportFailures(dozi::unregisterHost(dozi::ManifestFolders::forThisUser()));
    }
    if (dozi::identifyCaller(arguments) == dozi::Caller::Unknown) {
        std::cerr << "kestrova-dozi: only the Kestrova Dozi extension may start this host (try --help)" << std::endl;
        return 1;
    }
    return serveBrowser();
}
