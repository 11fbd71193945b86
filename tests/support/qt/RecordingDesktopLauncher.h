/*
 * Stands in for the desktop launcher: a test reads what was opened or started from the public
 * vectors and clears succeed to make both kinds of request report failure.
 */
#pragma once

#include "app/DesktopLauncher.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace kestrova::app {

// Keeps every request and answers with a set result.
class RecordingDesktopLauncher : public DesktopLauncher {
public:
    struct ProgramStart {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };

    bool openUrl(const QUrl& url) override;
    bool startProgram(const QString& program, const QStringList& arguments, const QString& workingDirectory) override;

    bool succeed = true;
    std::vector<QUrl> openedUrls;
    std::vector<ProgramStart> startedPrograms;
};

}  // namespace kestrova::app
