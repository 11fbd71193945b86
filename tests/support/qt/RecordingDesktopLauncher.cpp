/*
 * Each request is stored in the order it came, and both calls answer with the public succeed flag,
 * so a test can make opening or starting fail.
 */
#include "support/qt/RecordingDesktopLauncher.h"

namespace kestrova::app {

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
