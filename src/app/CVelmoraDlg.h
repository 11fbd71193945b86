#pragma once

#include "app/CSoftKeyBoardDlg.h"
#include "app/LockController.h"
#include "app/MainWindowUi.h"
#include "app/PassKeyDlg.h"
#include "app/ProtectedClipboard.h"
#include "app/UserDialogs.h"
#include "controls/CSystemTray.h"
#include "fillerlink/AutoFillerIE.h"
#include "platform/dbus/DesktopLockListener.h"
#include "repository/EventLog.h"
#include "repository/KnownFileState.h"
#include "repository/Login.h"
#include "repository/WriterLock.h"
#include "settings/RegistryInit.h"
#include "settings/SettingsLocations.h"
#include "controls/ApplicationList.h"
#include "tools/gui/CPwdStrengthDlg.h"
#include "settings/gui/OptionsHost.h"
#include "tools/gui/ListAppDlg.h"
#include "tools/gui/PasswordGeneratorDlg.h"

#include <QFileSystemWatcher>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
class PasswordMap;
struct ApplicationValues;
}

namespace kestrova::gui {
class CFinderDlg;
}

namespace kestrova::app {

class DesktopLauncher;
class EntryForm;
class FillerLinkHost;
class FileDialogs;
class KeyBoardDlg;
class ProcessExit;
struct CopiedField;

// What the main window uses of the world around it: message boxes, file choosers, the process's
// end, the desktop's handlers, where the settings live, the clock and the system tray.
struct MainWindowServices {
    UserDialogs& dialogs;
    FileDialogs& files;
    ProcessExit& exits;
    DesktopLauncher& launcher;
    SettingsLocations settingsLocations = SettingsLocations::forThisProcess();
    WallClock clock = systemTime;
    // Whether a system tray is there; empty: the desktop says.
    std::function<bool()> trayAvailability;
    // Where the form filler's requests arrive.
    std::string fillerSocketPath = fillerlink::PipeServer::defaultSocketPath();
    // The buses on which the desktop tells of its screen lock and of suspend; empty: this
    // process's own session and system buses.
    std::function<platform::DesktopBuses()> desktopBuses;
};

// The program's main window (dialog 102, "Kestrova Dozi"): the group tree, the entry form, the
// status line, the log view, the icon buttons, the main menu and the tray icon. It owns the
// settings, the open repository, the login dialog and the soft keyboard for its whole life.
//
// initialise() runs the start: settings, tray icon, the first-access login (or an empty
// repository), the event log; a failed login ends the process through ProcessExit.
class CVelmoraDlg : public QMainWindow,
                    public SoftKeyboardHost,
                    public gui::PasswordGeneratorHost,
                    public gui::PasswordStrengthHost,
                    public gui::ApplicationListHost,
                    public gui::RepositoryEditorHost,
                    public gui::OptionsHost,
                    public PassKeyHost {
    Q_OBJECT

public:
    static constexpr const char* Caption = "Kestrova Dozi";
    // Status lines and questions of the failures that a command reports instead of its success.
    static constexpr const char* SaveFailedStatus = "Repository not saved.";
    static constexpr const char* OpenUrlFailedStatus = "Cannot open Web URL ";
    static constexpr const char* ExitWithoutSavingQuestion =
        "The repository could not be saved. Do you want to exit without saving?";
    // Timer 1: an untouched start-up login goes to the tray after this time.
    static constexpr int StartupLoginMilliseconds = 5000;
    static constexpr int BalloonSeconds = 10;
    static constexpr int StartupHiddenBalloonSeconds = 5;

    // Exit codes of the ends this window handles besides the login.
    static constexpr int UsualExitCode = 0;
    static constexpr int TrayExitCode = 1;
    static constexpr int TrayFailureExitCode = -2;
    static constexpr int UnlockWrongPassphraseExitCode = -3;
    static constexpr int UnlockFailureExitCode = -4;
    static constexpr int InitDialogErrorExitCode = -6;

    // Addresses opened by "Tolvane Soft Web Page" and by Help when there is no manual.
    static constexpr const char* MakerWebPage = "https://www.tolvanesoft.example/";
    static constexpr const char* DocumentationPage = "https://www.tolvanesoft.example/kestrova/manual/";
    static constexpr const char* ManualFileName = "Kestrova.html";

    explicit CVelmoraDlg(MainWindowServices services, QWidget* parent = nullptr);
    ~CVelmoraDlg() override;

    // The repository path given on the command line. Taken as it is, but a relative path is made
    // absolute here, against the folder the program was started in: the start later moves the
    // working folder to the program's.
    void setCommandLinePath(const std::string& path);

    // The start: settings, tray icon, login dialog, the repository (first-access login, "New" or
    // an empty repository), the event log and the form. False when the start ended the process
    // (seen only with a ProcessExit that returns).
    bool initialise();

    // --- Commands (CVelmoraDlgCommands.cpp) ------------------------------------------------------
    // Triggers the action of menu command `commandId` (command_id); nothing for another number.
    void runCommand(int commandId);
    // Clicks icon button `buttonId` (button_id): its tooltip again, then its action.
    void pressButton(int buttonId);
    // Timer 1: an untouched start-up login goes to the tray.
    void onStartupLoginTimer();
    // A later start of the program, or "Show" in the tray menu: the hidden start-up login comes
    // back, or the window comes back from the tray.
    void onShowRequested();
    // A command of the tray menu: Show, About, Exit.
    void onTrayCommand(int commandId);
    // The close box (and the lock commands): the window goes to the tray, where it stays unlocked
    // for AskPassphraseTime minutes, or locks at once.
    void closeToTray();
    void concealContents(bool concealed);
    // A locked window shown again by the desktop runs the unlock first (queued).
    void requestUnlockIfLocked();
    // Timer 2, and timer 1 once the start-up login is no longer pending: the repository locks.
    void onTrayLockTimer();
    // Timer 3: the inactivity check.
    void onInactivityTimer() { lock_.onInactivityTimer(); }

    // Saves the repository with `passphrase` as its passphrase. A repository without a file asks
    // (when `askForNewRepository`) whether to save it and where; otherwise it keeps the
    // passphrase and writes nothing. False when a save failed or was refused; the repository then
    // keeps its previous passphrase, the one its file still opens with.
    bool saveRepositoryWithPassphrase(std::string_view passphrase, bool askForNewRepository);
    // A file for a repository that has none: the save chooser, the default-repository question
    // and the repository's event log. False when the user cancelled.
    bool chooseNewRepositoryPath();
    // Where the file choosers of the file commands start: the open repository's folder.
    std::string repositoryFolder() const;

    // Fills the favourites box again from a list of names (the repository editor's list):
    // "New Application", then the names with their tree icons; the list becomes the repository's
    // favourites. The chosen item stays chosen when it still names an application.
    void refillFavourites(const std::vector<std::string>& names) override;

    // --- The form filler's requests (run on the window's thread) ---------------------------------
    void showFillerLockedBalloon();
    // "%foreground": the window comes up, to the front unless it is concealed.
    void bringUpForFiller(bool toFront);
    // "%finder": the page's address goes into the finder, which is shown with the window.
    void showFinderForFiller(const std::string& address);
    // "%get": the login for a page; the tray icon moves to tell the user.
    fillerlink::FillLogin lookUpForFiller(const std::string& address);
    // "%set" and "%put": a login typed into a page becomes a new, unsaved entry of the form (after
    // the user agrees), or "Add/Edit Site" shows the site's application for editing.
    void captureFromFiller(const std::string& address, const std::string& user, const std::string& password, bool put);
    // Whether the form filler's socket is served.
    bool isServingFiller() const { return autoFiller_ && autoFiller_->isServing(); }

    // --- SoftKeyboardHost ----------------------------------------------------------------------
    SecureBuffer repositoryPassphrase() const override;
    bool saveWithPassphrase(std::string_view passphrase) override;
    // The strength calculator for a password (also the generator's "Strength").
    void showStrengthFor(const std::string& password) override;
    void hideStrength() override;
    void setPasswordFromOtherWindow(const std::string& password) override;

    // --- The tool windows (CVelmoraDlgToolWindows.cpp) -----------------------------------------
    // The generator's "Copy": into the entry being edited, and onto the clipboard as plain text.
    void copyGeneratedPassword(const std::string& password) override;
    const PasswordMap* openRepository() const override { return repository_.get(); }
    // A row chosen in the finder or the expired list: that entry, shown read-only.
    void showApplication(const std::string& name) override;
    gui::PasswordGeneratorDlg* generator() { return generator_; }
    gui::CPwdStrengthDlg* strengthCalculator() { return strengthCalculator_; }
    gui::CFinderDlg* finder() { return finder_; }
    gui::ListAppDlg* repositoryEditor() { return editor_; }

    // --- The repository editor's requests -------------------------------------------------------
    // The editor's "Delete Application": that entry shown, then the window's own delete.
    void deleteApplicationNamed(const std::string& name) override;
    void replaceTree(const GroupTree& tree) override;

    // --- The options sheet's requests (CVelmoraDlgOptions.cpp) -----------------------------------
    bool askYesNo(const QString& question) override;
    std::optional<std::string> chooseFileToOpen(const QString& filter, const std::string& startFolder,
                                                QWidget* parent) override;
    std::optional<std::string> chooseFolder(const QString& title, const std::string& startFolder,
                                            QWidget* parent) override;
    bool associateRepositoryFiles() override;
    bool registerFormFiller(bool activate) override;
    // The form filler's browser started from its folder on `address` (also Open URL's way when
    // ForceExplorer is set); false when it could not be started.
    bool openFormFillerTestPage(const std::string& browserFolder, const std::string& address) override;
    void minimiseMainWindow() override;
    void restartFormFillerServer() override;
    bool backUpAndSaveRepository() override;

    // --- The PassKey generation's requests ------------------------------------------------------
    bool prepareRepositorySave() override;
    void finishRepositorySave() override { endRepositoryWrite(); }
    void showStatus(const QString& text) override;

    // --- State -----------------------------------------------------------------------------------
    MainWindowUi& ui() { return ui_; }
    EntryForm& form() { return *form_; }
    PasswordMap* repository() { return repository_.get(); }
    RegistryInit& settings() { return settings_; }
    gui::CSystemTray& tray() { return tray_; }
    KeyBoardDlg* loginDialog() { return loginDialog_.get(); }
    // A login or unlock dialog runs (on screen or hidden with the window in the tray).
    bool isLoginDialogOpen() const;
    CSoftKeyBoardDlg* softKeyboard() { return softKeyboard_.get(); }
    QTimer& startupLoginTimer() { return startupLoginTimer_; }
    // Whether the repository must stay hidden (during the first-access login, when locked).
    bool isConcealed() const { return lock_.isConcealed(); }
    bool isLocked() const { return lock_.isLocked(); }
    LockController& lockController() { return lock_; }
    const platform::DesktopLockListener& desktopLockListener() const { return *desktopLock_; }
    // The protected copy (clipboard protection on); New repository and Open clear its pending text.
    ProtectedClipboard& protectedClipboard() { return protectedClipboard_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Start-up (CVelmoraDlgStartup.cpp)
    void startFillerLink();
    void loadSettings();
    // The preferences the window itself carries out: hide on edit, always on top, lock times.
    void applyPreferences();
    bool createTrayIcon();
    void createCompanions();
    bool openStartupRepository();
    bool runFirstAccessLogin(const std::string& path);
    void abortStart(const LoginAbort& abort, const std::string& repositoryPath);
    void startWithEmptyRepository();
    // The tree view and the repository editor show the open repository's tree; a tree that did
    // not read whole is reported.
    void showRepositoryTree();
    // The open repository gets the groups of a new repository, shown at once.
    void loadDefaultTree();
    void finishStart();

    // Tool windows (CVelmoraDlgToolWindows.cpp)
    void createToolWindows();
    void hideToolWindows();
    void showGenerator();
    void showStrengthOfShownEntry();
    void showFinder();
    void showExpiredList();
    void showRepositoryEditor();
    void showPassKeyGeneration();
    void showInstallToRemovableDrive();
    void showOptions();
    // The open repository is replaced; the form and the finder follow before the old one goes.
    void adoptRepository(std::unique_ptr<PasswordMap> repository);

    // Repository file commands (CVelmoraDlgFileCommands.cpp)
    // Save entry and repository: the shown entry goes into the repository, which is saved.
    void saveEntryAndRepository();
    void saveWithoutEntry(const ApplicationValues& values);
    void saveRepositoryAs();
    void deleteApplication();
    void newRepository();
    void openAnotherRepository();
    // The login for another repository, then the repository itself; a wrong passphrase ends the
    // program. False when the file cannot be read or the login was cancelled.
    bool loadAnotherRepository(const std::string& path);
    // The save of saveRepositoryWithPassphrase once the passphrase is set.
    bool saveRepositoryAsAsked(bool askForNewRepository);
    // Another repository that does not open: the mismatch is told, logged in both repositories'
    // logs, and the program ends with `exitCode`.
    void failLoadingAnother(const std::string& path, int exitCode);
    void importRepository();
    void exportRepository();
    // Saves to the repository's file; "Save Error : check file path" when that fails.
    bool writeRepository();
    // "Please, enter a passphrase before to save repository." and `logLine` in the log.
    void refuseEmptyPassphrase(const char* logLine);
    // The favourites box holds "New Application" alone.
    void resetFavouritesBox();
    // The favourites box shows the open repository's favourites after "New Application".
    void showFavourites();
    // The favourites box and the tree from the open repository.
    void refillFromRepository();
    // When no default repository is set, asks whether `path` becomes it.
    void askToMakeDefault(const std::string& path);

    // Sharing the repository file with other writers (CVelmoraDlgSharedFile.cpp)
    // Takes the writer's turn for the repository's file and merges what another writer saved
    // there since the window last loaded or saved it. False, after saying why, when the turn
    // cannot be had or the changed file no longer opens with the passphrase: nothing is written.
    bool beginRepositoryWrite();
    // The write is over: the file as it is now becomes the known state, and the turn ends.
    void endRepositoryWrite();
    // The repository's file as just loaded or saved becomes the known state, and is watched.
    void rememberRepositoryFile();
    void watchRepositoryFile();
    // Merges the changed file into the repository (the turn held) and says what it merged.
    enum class DiskMerge { Merged, DoesNotOpen };
    DiskMerge mergeFromDisk();
    void showMergedRepository();
    // The watcher saw the file or its folder change: another writer's save is merged at once
    // unless the form holds unsaved edits (then at their save) or the window is locked (then
    // after the unlock).
    void onRepositoryFileChanged();

    // Commands
    // Makes every command's action from the command table and binds the icon buttons to them.
    void connectCommands();
    void newApplication();
    // Copy to Clipboard: username, password, note, URL or extra field, as plain text or, with
    // clipboard protection on, as text that one paste receives.
    void copyField(const CopiedField& field);
    void openUrl();
    void showHelp();
    void openMakerWebPage();
    void showRepositoryInfo();
    void toggleHidePasswordOnEdit();
    void showSoftKeyboard(CSoftKeyBoardDlg::Mode mode);
    void showLog();
    void showAbout();
    void exitProgram();
    void exitFromTray();

    // Window and tray
    // Shown normally, made the foreground window and brought to the top.
    void bringToFront();
    void showStartupLoginAgain();
    void hideLoginToTray();
    void restoreFromTray();
    // The Lock button: to the tray and locked at once, without a log line.
    void lockAndCloseToTray();
    void lockRepository();
    // The desktop locked its screen or is about to suspend: an open repository locks with it
    // when LockOnDesktopLock is set.
    void onDesktopLocked();
    void unlock();
    void failUnlock(int exitCode);
    void hideCompanions();
    void closeOpenDialogs();
    void makeAutomaticBackup();
    void emptyClipboardIfSet();
    void log(const char* english);

    MainWindowServices services_;
    DialogReporter reporter_;
    RegistryInit settings_;
    ProtectedClipboard protectedClipboard_;
    MainWindowUi ui_;
    std::unique_ptr<EntryForm> form_;
    gui::CSystemTray tray_;
    std::unique_ptr<PasswordMap> repository_;
    std::unique_ptr<KeyBoardDlg> loginDialog_;
    std::unique_ptr<CSoftKeyBoardDlg> softKeyboard_;
    // Created hidden at the start and kept; the window owns them as its children.
    gui::PasswordGeneratorDlg* generator_ = nullptr;
    gui::CPwdStrengthDlg* strengthCalculator_ = nullptr;
    gui::CFinderDlg* finder_ = nullptr;
    gui::ListAppDlg* editor_ = nullptr;
    QTimer startupLoginTimer_;
    std::string commandLinePath_;

    LockController lock_;
    std::unique_ptr<platform::DesktopLockListener> desktopLock_;
    KnownFileState knownFile_;
    QFileSystemWatcher fileWatcher_;
    // Held from beginRepositoryWrite to endRepositoryWrite.
    std::optional<WriterLock> writeTurn_;
    std::unique_ptr<FillerLinkHost> fillerHost_;
    std::unique_ptr<fillerlink::AutoFillerIE> autoFiller_;
};

}  // namespace kestrova::app
