#include "app/CVelmoraApp.h"

#include "app/CAboutDlg.h"
#include "app/CVelmoraDlg.h"
#include "app/DesktopLauncher.h"
#include "app/FileDialogs.h"
#include "app/ProcessExit.h"
#include "app/QtTexts.h"
#include "app/SingleInstance.h"
#include "app/UserDialogs.h"
#include "settings/Translation.h"

#include <QApplication>

namespace kestrova::app {

CVelmoraApp::CVelmoraApp(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

int CVelmoraApp::run()
{
    SingleInstance instance;
    if (!instance.becomePrimary()) {
        // The running program shows itself; this one ends without touching any file.
        instance.notifyPrimary();
        return 0;
    }

    installQtTexts(loadLanguage());
    QCoreApplication::setOrganizationName(QString::fromLatin1(OrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(CAboutDlg::ProgramVersion));
    // The window lives on in the tray when it is hidden: only an exit ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    MessageBoxDialogs dialogs;
    QtFileDialogs files;
    SystemProcessExit exits;
    SystemDesktopLauncher launcher;
    CVelmoraDlg window({dialogs, files, exits, launcher, SettingsLocations::forThisProcess(), systemTime, {}});
    dialogs.setParentWindow(&window);
    if (!arguments_.empty() && !arguments_.front().empty())
        window.setCommandLinePath(arguments_.front());
    // Queued: the unlock runs a modal dialog, which must not run inside the handler of the
    // instance socket that carried the request (the socket goes away meanwhile).
    QObject::connect(&instance, &SingleInstance::showRequested, &window, &CVelmoraDlg::onShowRequested,
                     Qt::QueuedConnection);

    if (!window.initialise())
        return 0;
    return QApplication::exec();
}

}  // namespace kestrova::app
