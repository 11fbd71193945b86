#include "app/DesktopLauncher.h"

#include <QDesktopServices>
#include <QProcess>

namespace kestrova::app {

bool SystemDesktopLauncher::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool SystemDesktopLauncher::startProgram(const QString& program, const QStringList& arguments,
                                         const QString& workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}

bool RecordingDesktopLauncher::openUrl(const QUrl& url)
{
    openedUrls.push_back(url);
    return succeed;
}

bool RecordingDesktopLauncher::startProgram(const QString& program, const QStringList& arguments,
                                            const QString& workingDirectory)
{
    startedPrograms.push_back({program, arguments, workingDirectory});
    return succeed;
}

}  // namespace kestrova::app
