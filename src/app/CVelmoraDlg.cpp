#include "app/CVelmoraDlg.h"

#include "app/CAboutDlg.h"
#include "app/DesktopLauncher.h"
#include "app/EntryForm.h"
#include "app/FillerLinkHost.h"
#include "app/FileDialogs.h"
#include "app/KeyBoardDlg.h"
#include "app/LogDlg.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowTexts.h"
#include "app/ProcessExit.h"
#include "controls/CButtonST.h"
#include "controls/CColorEdit.h"
#include "controls/CComboBoxBold.h"
#include "controls/CSerializedTreeCtrl.h"
#include "controls/ControlId.h"
#include "controls/Resources.h"
#include "controls/StoredText.h"
#include "platform/ProgramFolder.h"
#include "repository/AutoBackup.h"
#include "repository/PasswordMap.h"
#include "settings/Translation.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QMenuBar>
#include <QTimer>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace kestrova::app {

CVelmoraDlg::CVelmoraDlg(MainWindowServices services, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      reporter_(services_.dialogs),
      settings_(reporter_, services_.settingsLocations)
{
    gui::setControlId(this, main_id::Dialog, QStringLiteral("CVelmoraDlg"));
    setWindowTitle(QString::fromLatin1(Caption));
    setWindowIcon(gui::icon(main_picture::WindowIcon));

    ui_.build(*this);
    ui_.client->installEventFilter(this);
    resize(MainWindowUi::TemplateSize.width(),
           MainWindowUi::TemplateSize.height() + menuBar()->sizeHint().height());

    form_ = std::make_unique<EntryForm>(ui_, services_.dialogs, settings_, services_.clock);
    ui_.tree->setTranslate([](const std::string& english) { return translate(english); });

    if (services_.trayAvailability)
        tray_.setTrayAvailability(services_.trayAvailability);
    // Without a tray that shows balloons, they go to the status line.
    tray_.setBalloonHandler([this](const gui::CSystemTray::Balloon& balloon) { ui_.setStatus(balloon.text); });
    connect(&tray_, &gui::CSystemTray::menuCommand, this, &CVelmoraDlg::onTrayCommand);

    startupLoginTimer_.setSingleShot(true);
    startupLoginTimer_.setInterval(StartupLoginMilliseconds);
    connect(&startupLoginTimer_, &QTimer::timeout, this, &CVelmoraDlg::onStartupLoginTimer);
    connect(&lock_, &LockController::trayLockDue, this, &CVelmoraDlg::onTrayLockTimer);
    connect(&fileWatcher_, &QFileSystemWatcher::fileChanged, this, &CVelmoraDlg::onRepositoryFileChanged);
    connect(&fileWatcher_, &QFileSystemWatcher::directoryChanged, this, &CVelmoraDlg::onRepositoryFileChanged);
    connect(&lock_, &LockController::inactivityDetected, this, [this] {
        log("Detected User Inactivity");
        lockRepository();
    });

    const platform::DesktopBuses buses =
        services_.desktopBuses ? services_.desktopBuses() : platform::DesktopBuses::ofThisProcess();
    lock_.inputActivity().askSessionOn(buses.session);
    desktopLock_ = std::make_unique<platform::DesktopLockListener>(buses);
    connect(desktopLock_.get(), &platform::DesktopLockListener::desktopLocked, this, &CVelmoraDlg::onDesktopLocked);

    connectCommands();
    connect(ui_.unlockButton, &QPushButton::clicked, this, &CVelmoraDlg::onShowRequested);
}

CVelmoraDlg::~CVelmoraDlg()
{
    // The form filler's requests stop waiting for this window before its server ends.
    if (fillerHost_)
        fillerHost_->stop();
    autoFiller_.reset();
    // The event log lives on after this window: it must not write into the dead log view.
    EventLog::instance().setDisplay({});
    EventLog::instance().setReporter(nullptr);
    tray_.remove();
    // The tree view outlives the repository it shows.
    ui_.tree->showTree(nullptr);
}

// --- Commands --------------------------------------------------------------------------------

void CVelmoraDlg::newApplication()
{
    ui_.setStatus(translated("New Application"));
    form_->clear();
}

void CVelmoraDlg::openUrl()
{
    const QString url = ui_.url->text();
    if (!form_->isUrlPresent() || url.isEmpty())
        return;
    const std::string browserFolder = settings_.ieFolder();
    if (settings_.ForceExplorer != 0 && !browserFolder.empty()) {
        // The browser that carries the form filler, started in its own folder.
        if (!openFormFillerTestPage(browserFolder, gui::toStoredText(url))) {
            services_.dialogs.error(translated("Error opening iexplore.exe"), QString::fromLatin1(Caption));
            ui_.setStatus(translated(OpenUrlFailedStatus) + url);
            return;
        }
    } else {
        if (!services_.launcher.openUrl(QUrl::fromUserInput(url))) {
            services_.dialogs.error(translated("No web browser could be started to open ") + url, translated("Error"));
            ui_.setStatus(translated(OpenUrlFailedStatus) + url);
            return;
        }
    }
    ui_.setStatus(translated("Opened Web URL ") + url);
}

void CVelmoraDlg::showHelp()
{
    const QString manual = QString::fromStdString(platform::companionFolder(settings_.exePath(), ManualFileName)) +
                           QLatin1Char('/') + QString::fromLatin1(ManualFileName);
    QFile file(manual);
    if (file.open(QIODevice::ReadOnly)) {
        file.close();
        services_.launcher.openUrl(QUrl::fromLocalFile(manual));
    } else {
        services_.launcher.openUrl(QUrl(QString::fromLatin1(DocumentationPage)));
    }
}

void CVelmoraDlg::showRepositoryInfo()
{
    const std::string text = fillPlaceholders(
        translate("Repository Info\n\n Path:%s\n Entries: %d\n PassKey Binding Access Lock: %s\n Encryption Algorithm: %s"),
        {repository_->filePath(), std::to_string(repository_->entryCount()),
         translate(repository_->lockFlag() ? "Yes" : "No"),
         cipherName(repository_->cipher())});
    services_.dialogs.information(gui::fromStoredText(text));
}

void CVelmoraDlg::toggleHidePasswordOnEdit()
{
    form_->setHidePasswordOnEdit(!form_->hidePasswordOnEdit());
    form_->refresh();
    ui_.action(command_id::HidePasswordOnEdit)->setChecked(form_->hidePasswordOnEdit());
}

void CVelmoraDlg::showSoftKeyboard(CSoftKeyBoardDlg::Mode mode)
{
    if (!softKeyboard_)
        softKeyboard_ = std::make_unique<CSoftKeyBoardDlg>(services_.dialogs, *this, this);
    softKeyboard_->setMode(mode);
    softKeyboard_->show();
    softKeyboard_->raise();
    softKeyboard_->activateWindow();
}

void CVelmoraDlg::showLog()
{
    // No inactivity lock while a modal dialog is open.
    const auto pause = lock_.pauseInactivityCheck();
    LogDlg dialog(services_.dialogs, this);
    dialog.exec();
}

void CVelmoraDlg::showAbout()
{
    const auto pause = lock_.pauseInactivityCheck();
    CAboutDlg dialog(this);
    dialog.exec();
}

void CVelmoraDlg::exitProgram()
{
    if (services_.dialogs.askYesNo(translated("Do you really want to exit?"), UserDialogs::DefaultCaption,
                                   MessageIcon::Warning) != DialogAnswer::Yes)
        return;
    // A final save that fails lets the user stay and keep the unsaved data.
    if (!repository_->passphrase().empty() && !saveRepositoryWithPassphrase(repository_->passphrase(), true) &&
        services_.dialogs.askYesNo(translated(ExitWithoutSavingQuestion), UserDialogs::DefaultCaption,
                                   MessageIcon::Warning) != DialogAnswer::Yes)
        return;
    tray_.remove();
    emptyClipboardIfSet();
    log("EXIT: Usual exit");
    services_.exits.exit(UsualExitCode);
}

void CVelmoraDlg::exitFromTray()
{
    tray_.remove();
    emptyClipboardIfSet();
    log("EXIT: Exited from tray icon");
    services_.exits.exit(TrayExitCode);
}

void CVelmoraDlg::resetFavouritesBox()
{
    ui_.favourites->clear();
    ui_.favourites->addItemWithImage(translated("New Application"), -1);
}

void CVelmoraDlg::showFavourites()
{
    resetFavouritesBox();
    form_->addFavourites(repository_->favourites());
}

void CVelmoraDlg::refillFavourites(const std::vector<std::string>& names)
{
    if (!repository_)
        return;
    const int previous = ui_.favourites->currentIndex();
    repository_->setFavourites(names);
    showFavourites();
    const bool keep = previous > 0 && ui_.favourites->count() >= 2 && previous < ui_.favourites->count() &&
                      !ui_.favourites->itemText(previous).isEmpty();
    ui_.favourites->setCurrentIndex(keep ? previous : 0);
}

// --- Saving with a passphrase ----------------------------------------------------------------

SecureBuffer CVelmoraDlg::repositoryPassphrase() const
{
    return repository_ ? SecureBuffer(repository_->passphrase()) : SecureBuffer();
}

bool CVelmoraDlg::saveWithPassphrase(std::string_view passphrase)
{
    return saveRepositoryWithPassphrase(passphrase, false);
}

bool CVelmoraDlg::saveRepositoryWithPassphrase(std::string_view passphrase, bool askForNewRepository)
{
    if (!repository_)
        return false;
    // A passphrase that never reached the file is not kept: the one on disk still opens it.
    const SecureBuffer previous(repository_->passphrase());
    repository_->setPassphrase(passphrase);
    const bool saved = saveRepositoryAsAsked(askForNewRepository);
    if (!saved)
        repository_->setPassphrase(previous);
    return saved;
}

bool CVelmoraDlg::saveRepositoryAsAsked(bool askForNewRepository)
{
    const std::string_view passphrase = repository_->passphrase();
    if (repository_->filePath().empty()) {
        // A new repository keeps its passphrase; its file is written once it has a name.
        if (!askForNewRepository)
            return true;
        if (services_.dialogs.askYesNo(translated("Do you want to save the new repository?")) != DialogAnswer::Yes)
            return true;
        if (passphrase.empty()) {
            refuseEmptyPassphrase("SAVE ERROR: Passphrase is empty.");
            return false;
        }
        if (!chooseNewRepositoryPath())
            return false;
    }
    makeAutomaticBackup();
    ui_.setStatus(translated("Repository Saved."));
    return writeRepository();
}

std::string CVelmoraDlg::repositoryFolder() const
{
    return folderToStartIn(repository_ ? repository_->filePath() : std::string());
}

bool CVelmoraDlg::chooseNewRepositoryPath()
{
    const auto chosen = services_.files.saveFile(QStringLiteral("Kestrova Files (*.kvf)|*.kvf||"),
                                                 QStringLiteral("kvf"), repositoryFolder(), this);
    if (!chosen)
        return false;
    const std::string& path = *chosen;
    form_->showPath(path);
    repository_->setPathAndCipher(path, repository_->cipher());
    askToMakeDefault(path);
    EventLog::instance().openForRepository(path);
    return true;
}

void CVelmoraDlg::askToMakeDefault(const std::string& path)
{
    if (!settings_.filePath().empty())
        return;
    const QString question = translated("Do you want that ") + gui::fromStoredText(path) +
                             translated(" becomes the default repository?");
    if (services_.dialogs.askYesNo(question) == DialogAnswer::Yes) {
        settings_.setFilePath(path);
        settings_.save();
    }
}

void CVelmoraDlg::makeAutomaticBackup()
{
    const BackupResult backup =
        backupRepository(*repository_, {settings_.backupPath(), settings_.NumBackups}, services_.clock);
    if (backup.written)
        ui_.setStatus(translated(BackupSavedStatus) + gui::fromStoredText(backup.target));
}

void CVelmoraDlg::setPasswordFromOtherWindow(const std::string& password)
{
    form_->setPasswordFromOtherWindow(gui::fromStoredText(password));
}

// --- Window and tray -------------------------------------------------------------------------

void CVelmoraDlg::onTrayCommand(int commandId)
{
    switch (commandId) {
    case gui::CSystemTray::ShowCommand: onShowRequested(); break;
    case gui::CSystemTray::AboutCommand: {
        // The tray's about box leaves the inactivity check running.
        CAboutDlg dialog(this);
        dialog.exec();
        break;
    }
    case gui::CSystemTray::ExitCommand: exitFromTray(); break;
    default: break;
    }
}

void CVelmoraDlg::onStartupLoginTimer()
{
    startupLoginTimer_.stop();
    if (!lock_.isStartupLoginPending()) {
        onTrayLockTimer();
        return;
    }
    if (!loginDialog_)
        return;
    // Without a tray nothing could bring a hidden login back: it stays where it is.
    if (!tray_.hasTray()) {
        lock_.showStartupLoginAgain();
        return;
    }
    // The login stays open, hidden; the program waits in the tray, not yet unlocked.
    loginDialog_->hide();
    tray_.minimiseToTray(this);
    tray_.setIcon(main_picture::LockedIcon);
    lock_.hideStartupLogin();
    tray_.showBalloon(translated("Status: Locked"), QStringLiteral("Kestrova"), gui::CSystemTray::BalloonIcon::Information,
                      StartupHiddenBalloonSeconds);
}

void CVelmoraDlg::onTrayLockTimer()
{
    lock_.stopTrayLockTimer();
    lock_.lock();
    concealContents(true);
    tray_.setIcon(main_picture::LockedIcon);
    tray_.setIdleIcon(main_picture::LockedIcon);
    emptyClipboardIfSet();
    // The companion windows go with the repository they could show.
    hideCompanions();
    tray_.showBalloon(translated("Status: Locked"), QStringLiteral("Kestrova"), gui::CSystemTray::BalloonIcon::Information,
                      BalloonSeconds);
}

void CVelmoraDlg::lockRepository()
{
    log("Repository Locked");
    lockAndCloseToTray();
}

void CVelmoraDlg::onDesktopLocked()
{
    // A window already locked, or still at its start-up login, shows nothing that needs hiding.
    if (!settings_.LockOnDesktopLock || lock_.state() != WindowLockState::Unlocked)
        return;
    lockRepository();
}

void CVelmoraDlg::lockAndCloseToTray()
{
    // A lock command locks at once, whatever AskPassphraseTime says.
    tray_.minimiseToTray(this);
    onTrayLockTimer();
}

void CVelmoraDlg::hideCompanions()
{
    if (softKeyboard_)
        softKeyboard_->hide();
    if (loginDialog_)
        loginDialog_->hide();
    hideToolWindows();
    closeOpenDialogs();
}

void CVelmoraDlg::closeOpenDialogs()
{
    // What a message box or dialog of this window shows (the repository's path and size, a
    // question about an entry) goes with the lock. A question closed this way is answered as if
    // the user had closed it without a choice.
    const auto ownedByThisWindow = [this](const QWidget* widget) {
        for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
            if (parent == this)
                return true;
        }
        return false;
    };
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible() && dialog != loginDialog_.get() && ownedByThisWindow(dialog))
            dialog->reject();
    }
}

void CVelmoraDlg::hideLoginToTray()
{
    // "X" of the login: the login has hidden itself; the window goes with it.
    tray_.minimiseToTray(this);
    tray_.setIcon(main_picture::LockedIcon);
}

void CVelmoraDlg::onShowRequested()
{
    if (lock_.isStartupLoginHidden()) {
        showStartupLoginAgain();
        return;
    }
    // A login or unlock already on its way comes forward; no second one starts.
    if (isLoginDialogOpen()) {
        loginDialog_->show();
        loginDialog_->raise();
        loginDialog_->activateWindow();
        tray_.setIcon(main_picture::LockedIcon);
        return;
    }
    if (lock_.isLocked()) {
        unlock();
        return;
    }
    restoreFromTray();
}

void CVelmoraDlg::unlock()
{
    try {
        // A fresh passphrase dialog: only the passphrase, "Cancel" instead of "New".
        loginDialog_.reset();
        loginDialog_ = std::make_unique<KeyBoardDlg>(services_.dialogs, services_.files, KeyBoardDlg::Purpose::PassphraseOnly, this);
        loginDialog_->setRepositoryPath(repository_ ? repository_->filePath() : std::string());
        const int result = loginDialog_->exec();
        if (result == KeyBoardDlg::ResultNewOrCancel) {
            tray_.minimiseToTray(this);
            return;
        }
        const bool matches = loginDialog_->passphrase() == repository_->passphrase();
        loginDialog_->forgetEntered();
        if (!matches) {
            services_.dialogs.message(translated("Passphrase doesn't match. Program Abort."), translated("Error"),
                                      MessageIcon::Error);
            failUnlock(UnlockWrongPassphraseExitCode);
            return;
        }
        log("TrayIcon passphrase successfully entered.");
        lock_.unlock();
        concealContents(false);
        tray_.setIcon(main_picture::WindowIcon);
        restoreFromTray();
        // What another writer saved while the window was locked shows now.
        onRepositoryFileChanged();
    } catch (const ProcessExitRequested&) {
        throw;
    } catch (const std::exception&) {
        failUnlock(UnlockFailureExitCode);
    }
}

void CVelmoraDlg::failUnlock(int exitCode)
{
    log("* WARNING: TrayIcon Login-Failed attempt to access to this repository with wrong passphrase");
    tray_.remove();
    emptyClipboardIfSet();
    services_.exits.exit(exitCode);
}

void CVelmoraDlg::showStartupLoginAgain()
{
    if (!loginDialog_) {
        hide();
        tray_.remove();
        emptyClipboardIfSet();
        log("EXIT: Init Dialog Error");
        services_.exits.exit(InitDialogErrorExitCode);
        return;
    }
    lock_.showStartupLoginAgain();
    // The login is back in the user's hands: the start-up timer must not lock it later.
    startupLoginTimer_.stop();
    loginDialog_->show();
    loginDialog_->raise();
    loginDialog_->activateWindow();
    // While the login is on screen, only the login is.
    if (isVisible())
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

void CVelmoraDlg::restoreFromTray()
{
    // Back on screen before timer 2 locked it: it stays unlocked.
    lock_.stopTrayLockTimer();
    tray_.setIcon(main_picture::WindowIcon);
    tray_.setIdleIcon(main_picture::WindowIcon);
    tray_.maximiseFromTray(this);
}

void CVelmoraDlg::closeToTray()
{
    if (!lock_.staysUnlockedInTray()) {
        lockAndCloseToTray();
        return;
    }
    tray_.minimiseToTray(this);
    tray_.showBalloon(translated("Status: Unlocked"), QStringLiteral("Kestrova"),
                      gui::CSystemTray::BalloonIcon::Warning, BalloonSeconds);
    tray_.setIcon(main_picture::WindowIcon);
    lock_.startTrayLockTimer();
}

void CVelmoraDlg::concealContents(bool concealed)
{
    // A locked window may still be on screen or brought back by the desktop (its task bar entry,
    // when there is no tray): it then shows nothing of the repository and offers no command but
    // its Unlock button.
    ui_.showLockedPage(concealed);
    menuBar()->setEnabled(!concealed);
}

void CVelmoraDlg::requestUnlockIfLocked()
{
    if (isLoginDialogOpen() || !lock_.queueUnlock())
        return;
    QTimer::singleShot(0, this, [this] {
        lock_.takeQueuedUnlock();
        if (lock_.isLocked() && isVisible() && !isMinimized())
            onShowRequested();
    });
}

bool CVelmoraDlg::isLoginDialogOpen() const
{
    return loginDialog_ && loginDialog_->isOpen();
}

void CVelmoraDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    closeToTray();
}

void CVelmoraDlg::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (isMinimized())
        return;
    if (lock_.isConcealed())
        tray_.setIcon(main_picture::LockedIcon);
    if (lock_.isStartupLoginHidden() || isLoginDialogOpen())
        showStartupLoginAgain();
    requestUnlockIfLocked();
}

void CVelmoraDlg::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A window brought back from the task bar while the start-up login waits shows the login.
    if (event->type() != QEvent::WindowStateChange || !isVisible() || isMinimized())
        return;
    if (lock_.isStartupLoginHidden() || isLoginDialogOpen())
        showStartupLoginAgain();
    requestUnlockIfLocked();
}

bool CVelmoraDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_.client && event->type() == QEvent::Resize)
        ui_.layout(ui_.client->size());
    return QMainWindow::eventFilter(watched, event);
}

void CVelmoraDlg::emptyClipboardIfSet()
{
    if (settings_.EmptyClipboard == 0)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Text selected in the window may be the primary selection too; another program's selection
    // is left alone.
    if (clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
}

void CVelmoraDlg::log(const char* english)
{
    EventLog::instance().append(translate(english));
}

}  // namespace kestrova::app
