// The start of the main window: settings, tray icon, the first-access login and the repository
// it opens, and the ends of a failed login.
#include "app/CVelmoraDlg.h"

#include "app/EntryForm.h"
#include "app/FillerLinkHost.h"
#include "app/KeyBoardDlg.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowTexts.h"
#include "app/ProcessExit.h"
#include "controls/CColorEdit.h"
#include "controls/CComboBoxBold.h"
#include "controls/CSerializedTreeCtrl.h"
#include "controls/StoredText.h"
#include "repository/FileIO.h"
#include "repository/GroupTree.h"
#include "repository/PasswordMap.h"
#include "settings/Translation.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <cstdio>
#include <filesystem>

namespace kestrova::app {
namespace {

const gui::WindowsColor PathBackground(0xEBD2A9);
const gui::WindowsColor StatusBackground(0xC9C9C9);

}  // namespace

bool CVelmoraDlg::initialise()
{
    startFillerLink();
    loadSettings();
    if (!createTrayIcon())
        return false;
    createCompanions();
    if (!openStartupRepository())
        return false;
    finishStart();
    return true;
}

void CVelmoraDlg::startFillerLink()
{
    // A server already running ("Reconnect") ends first; requests waiting for this window are
    // let go so that it can.
    if (fillerHost_)
        fillerHost_->stop();
    autoFiller_.reset();
    fillerHost_ = std::make_unique<FillerLinkHost>(*this);
    autoFiller_ = std::make_unique<fillerlink::AutoFillerIE>(*fillerHost_, services_.fillerSocketPath);
    if (!autoFiller_->isServing())
        std::fprintf(stderr, "kestrova: the form filler's socket %s cannot be served\n",
                     services_.fillerSocketPath.c_str());
}

void CVelmoraDlg::loadSettings()
{
    settings_.load();
    applyPreferences();
    // Companion files are looked up in the program's folder.
    if (!settings_.exePath().empty())
        QDir::setCurrent(QString::fromStdString(settings_.exePath()));
}

void CVelmoraDlg::applyPreferences()
{
    form_->setHidePasswordOnEdit(settings_.HideOnEditMode);
    ui_.action(command_id::HidePasswordOnEdit)->setChecked(settings_.HideOnEditMode);
    // Changing the flag hides a shown window: it is shown again.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, settings_.TopMostWindow);
    if (shown && !isVisible())
        show();
    lock_.configure(settings_.AskPassphraseTime, settings_.InactivityTimer);
}

bool CVelmoraDlg::createTrayIcon()
{
    const QString balloon = translated("Status: Locked");
    // The tray wrapper runs without a system tray, so creation fails only for want of a window.
    if (!tray_.create(this, balloon, main_picture::WindowIcon) && !tray_.create(this, balloon, main_picture::WindowIcon)) {
        services_.dialogs.warning(translated("Cannot create Tray icon. Please, start Kestrova manually."));
        services_.exits.exit(TrayFailureExitCode);
        return false;
    }
    tray_.setIcon(main_picture::LockedIcon);
    return true;
}

void CVelmoraDlg::createCompanions()
{
    createToolWindows();
    loginDialog_ = std::make_unique<KeyBoardDlg>(services_.dialogs, services_.files, KeyBoardDlg::Purpose::FirstAccess, this);
    connect(loginDialog_.get(), &KeyBoardDlg::userTyped, &startupLoginTimer_, &QTimer::stop);
    connect(loginDialog_.get(), &KeyBoardDlg::hideRequested, this, &CVelmoraDlg::hideLoginToTray);

    // A fresh log: nothing is written until a repository's log is opened.
    EventLog& eventLog = EventLog::instance();
    eventLog.open("", EventLog::Passphrase);
    eventLog.setReporter(&reporter_);
    eventLog.setDisplay([this](const std::string& text) {
        QString lines = gui::fromStoredText(text);
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        ui_.log->setPlainText(lines);
        ui_.log->verticalScrollBar()->setValue(ui_.log->verticalScrollBar()->maximum());
    });
}

void CVelmoraDlg::setCommandLinePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute =
        path.empty() ? std::filesystem::path() : std::filesystem::absolute(path, error);
    commandLinePath_ = error ? path : absolute.string();
}

bool CVelmoraDlg::openStartupRepository()
{
    const std::string path = commandLinePath_.empty() ? settings_.filePath() : commandLinePath_;
    const bool readable = canOpenForReading(path);
    loginDialog_->setRepositoryPath(path);
    adoptRepository(std::make_unique<PasswordMap>(path, cipherFromStored(settings_.EncryptionType)));

    if (!readable) {
        startWithEmptyRepository();
        return true;
    }
    startupLoginTimer_.start(StartupLoginMilliseconds);
    lock_.beginStartupLogin();
    const int result = loginDialog_->exec();
    if (result == KeyBoardDlg::ResultNewOrCancel || result == 0) {
        // "New": an empty repository without a name and without a log.
        startupLoginTimer_.stop();
        repository_->setPathAndCipher("", cipherFromStored(settings_.EncryptionType));
        EventLog::instance().open("", EventLog::Passphrase);
        loadDefaultTree();
        return true;
    }
    return runFirstAccessLogin(loginDialog_->repositoryPath());
}

bool CVelmoraDlg::runFirstAccessLogin(const std::string& path)
{
    LoginResult login = firstAccessLogin(path, cipherFromStored(settings_.EncryptionType), loginDialog_->passphrase(),
                                         loginDialog_->passKeyMaterial());
    loginDialog_->forgetEntered();
    if (!login.succeeded()) {
        abortStart(*login.abort, path);
        return false;
    }
    adoptRepository(std::make_unique<PasswordMap>(std::move(*login.repository)));

    EventLog::instance().openForRepository(path);
    form_->addFavourites(repository_->favourites());
    startupLoginTimer_.stop();
    return true;
}

void CVelmoraDlg::abortStart(const LoginAbort& abort, const std::string& repositoryPath)
{
    services_.dialogs.message(translated(abort.report.text), translated(abort.report.caption), abort.report.icon);
    hide();
    startupLoginTimer_.stop();
    tray_.remove();
    EventLog::instance().openForRepository(repositoryPath);
    emptyClipboardIfSet();
    EventLog::instance().append(translate(abort.logMessage) + abort.logDetail);
    services_.exits.exit(abort.exitCode);
}

void CVelmoraDlg::startWithEmptyRepository()
{
    repository_->setPathAndCipher("", cipherFromStored(settings_.EncryptionType));
    loadDefaultTree();
}

void CVelmoraDlg::showRepositoryTree()
{
    // A stored tree that does not read whole is shown, and later saved, as far as it reads.
    if (repository_->treeReadResult() != GroupTree::ReadResult::Ok)
        reportError(reporter_, translate, GroupTree::ImageFieldMissingMessage);
    ui_.tree->showTree(&repository_->changeGroupTree());
    // The editor, open or not, shows this repository: its tree, then its favourites with the
    // tree's icons, so that Save Changes never writes another repository's names.
    editor_->loadTree(repository_->groupTree());
    editor_->fill(repository_->favourites());
}

void CVelmoraDlg::loadDefaultTree()
{
    repository_->setTreeText(GroupTree::defaultTreeText(translate));
    showRepositoryTree();
}

void CVelmoraDlg::finishStart()
{
    lock_.unlock();
    ui_.favourites->setCurrentIndex(0);
    ui_.favourites->setBoxIcon(main_picture::FavouritesIcon);
    tray_.setIcon(main_picture::WindowIcon);
    // This balloon is shown in English in both languages.
    tray_.showBalloon(QStringLiteral("Status: Unlocked"), QStringLiteral("Kestrova"),
                      gui::CSystemTray::BalloonIcon::Information, BalloonSeconds);
    log(login_text::BeginLog);
    ui_.editCheck->setChecked(false);
    ui_.expiresCheck->setChecked(false);
    // Nothing to save yet: the Save command waits for a change.
    form_->setModified(false);
    ui_.path->setBackgroundColor(PathBackground);
    ui_.status->setBackgroundColor(StatusBackground);
    form_->showPath(repository_->filePath());
    if (!isVisible() || isMinimized())
        restoreFromTray();
    // A repository without a file gets its passphrase at once (shown over the window).
    if (repository_->filePath().empty())
        runCommand(command_id::NewPassphrase);
    lock_.startInactivityPolling();
}

}  // namespace kestrova::app
