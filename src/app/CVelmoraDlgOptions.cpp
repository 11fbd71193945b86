// The options sheet as the main window runs it, and what the sheet asks of the window and the
// system.
#include "app/CVelmoraDlg.h"

#include "app/DesktopLauncher.h"
#include "app/EntryForm.h"
#include "app/FileDialogs.h"
#include "app/MainWindowUi.h"
#include "app/UserDialogs.h"
#include "controls/CComboBoxBold.h"
#include "controls/CSerializedTreeCtrl.h"
#include "platform/BrowserLocation.h"
#include "platform/FileAssociation.h"
#include "repository/PasswordMap.h"
#include "settings/gui/COptionsPropSheet.h"
#include "settings/gui/OptionsTakeover.h"

#include <QFileInfo>
#include <QProcess>

namespace kestrova::app {

namespace {

// The browser form filler's host program, which registers the filler with the browsers.
constexpr const char* FormFillerHostName = "kestrova-dozi";

}  // namespace

void CVelmoraDlg::showOptions()
{
    const auto pause = lock_.pauseInactivityCheck();
    gui::COptionsPropSheet sheet(settings_, repository_.get(), *this, reporter_, this);
    if (sheet.exec() == QDialog::Accepted) {
        const gui::OptionsOutcome outcome = gui::takeOverOptions(sheet, settings_, *this);
        applyPreferences();
        if (!outcome.status.isEmpty()) {
            // The entry view starts again from "New Application".
            ui_.favourites->setCurrentIndex(0);
            form_->chooseFavourite(0);
            ui_.setStatus(outcome.status);
        }
    }
}

bool CVelmoraDlg::askYesNo(const QString& question)
{
    return services_.dialogs.askYesNo(question, UserDialogs::DefaultCaption, MessageIcon::Question) ==
           DialogAnswer::Yes;
}

std::optional<std::string> CVelmoraDlg::chooseFileToOpen(const QString& filter, const std::string& startFolder,
                                                          QWidget* parent)
{
    return services_.files.openFile(filter, folderToStartIn(startFolder), parent);
}

std::optional<std::string> CVelmoraDlg::chooseFolder(const QString& title, const std::string& startFolder,
                                                     QWidget* parent)
{
    return services_.files.chooseFolder(title, folderToStartIn(startFolder), parent);
}

bool CVelmoraDlg::associateRepositoryFiles()
{
    return platform::CGCFileTypeAccess().Register();
}

bool CVelmoraDlg::registerFormFiller(bool activate)
{
    // The host program beside this one registers the filler with the browsers; without it there
    // is nothing to register.
    const QString host = QString::fromStdString(settings_.exePath()) + QLatin1Char('/') +
                         QString::fromLatin1(FormFillerHostName);
    if (!QFileInfo(host).isExecutable())
        return false;
    return QProcess::startDetached(host,
                                   {activate ? QStringLiteral("--register") : QStringLiteral("--unregister")});
}

bool CVelmoraDlg::openFormFillerTestPage(const std::string& browserFolder, const std::string& address)
{
    const std::string browser = platform::findBrowserExecutable({browserFolder});
    return !browser.empty() &&
           services_.launcher.startProgram(QString::fromStdString(browser), {QString::fromStdString(address)},
                                           QString::fromStdString(browserFolder));
}

void CVelmoraDlg::minimiseMainWindow()
{
    showMinimized();
}

void CVelmoraDlg::restartFormFillerServer()
{
    startFillerLink();
}

bool CVelmoraDlg::backUpAndSaveRepository()
{
    makeAutomaticBackup();
    return writeRepository();
}

}  // namespace kestrova::app
