#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace kestrova::app {

// How the program hands web addresses and documents to the desktop and starts other programs.
// The window uses the desktop's handlers; tests record the requests.
class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;
    // Opens a web address or a local file with the desktop's default handler.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts `program` with `arguments` in `workingDirectory`, without waiting for it.
    virtual bool startProgram(const QString& program, const QStringList& arguments,
                              const QString& workingDirectory) = 0;
};

// QDesktopServices (xdg-open) and detached processes.
class SystemDesktopLauncher : public DesktopLauncher {
public:
    bool openUrl(const QUrl& url) override;
    bool startProgram(const QString& program, const QStringList& arguments, const QString& workingDirectory) override;
};

}  // namespace kestrova::app
