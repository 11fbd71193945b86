/*
 * Forwards the launcher interface to Qt: addresses go to QDesktopServices, and programs start
 * detached through QProcess; each call returns Qt's success flag.
 */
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

}  // namespace kestrova::app
