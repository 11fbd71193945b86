// The commands that write the open repository or change which one is open: saving the shown
// entry, deleting an application, a new repository, opening another one, Save As, import and
// export.
#include "app/CVelmoraDlg.h"

#include "app/CExportDlg.h"
#include "app/EntryForm.h"
#include "app/FileDialogs.h"
#include "app/KeyBoardDlg.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowTexts.h"
#include "app/ProcessExit.h"
#include "controls/CColorEdit.h"
#include "controls/CComboBoxBold.h"
#include "controls/CSerializedTreeCtrl.h"
#include "controls/StoredText.h"
#include "tools/gui/ListAppDlg.h"
#include "repository/Encrypt.h"
#include "repository/Export.h"
#include "repository/FileIO.h"
#include "repository/Login.h"
#include "repository/PasswordMap.h"
#include "repository/RepositoryAccess.h"
#include "settings/Translation.h"

#include <QCheckBox>
#include <QPlainTextEdit>

#include <filesystem>

namespace kestrova::app {
namespace {

// Each filter lists a label and its pattern separated by '|', and ends with "||"; it is handed to
// the file dialogs as text.
constexpr const char* RepositoryFilter = "Kestrova Files (*.kvf)|*.kvf|All Files (*.*)|*.*||";
constexpr const char* ModelFilter = "Plain Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";

// Two names of one file: the same text, or two spellings that lead to the same file.
bool sameFile(const std::string& first, const std::string& second)
{
    // An empty name never matches, so a new repository with no file yet never counts as the same
    // file as a chosen path.
    if (first.empty() || second.empty())
        return false;
    if (first == second)
        return true;
    // With an error_code, std::filesystem::equivalent does not throw: a missing file or a failed
    // check gives false. For example, "dir/../a.kvf" and "a.kvf" in the same folder match here
    // even though their text differs.
    std::error_code error;
    return std::filesystem::equivalent(first, second, error);
}

}  // namespace

// --- Saving ----------------------------------------------------------------------------------

void CVelmoraDlg::refuseEmptyPassphrase(const char* logLine)
{
    services_.dialogs.error(translated("Please, enter a passphrase before to save repository."), translated("Error"));
    // The dialog is shown first and the line is logged after it; each caller passes its own
    // prefix, so the log tells a plain save from a Save As.
    log(logLine);
}

// Every write of the open repository goes through here: take the writer's turn, which may merge in
// what another writer saved, then save, then give the turn back.
bool CVelmoraDlg::writeRepository()
{
    // beginRepositoryWrite shows its own dialog when it refuses, so only the status is set here.
    if (!beginRepositoryWrite()) {
        ui_.setStatus(translated(SaveFailedStatus));
        return false;
    }
    const bool saved = repository_->save();
    // The turn is given back whether or not the save worked. If writeTurn_ stayed set,
    // onRepositoryFileChanged would ignore every later change on disk.
    endRepositoryWrite();
    if (saved)
        return true;
    services_.dialogs.error(translated("Save Error : check file path"), translated("Error"));
    ui_.setStatus(translated(SaveFailedStatus));
    return false;
}

void CVelmoraDlg::saveEntryAndRepository()
{
    // An unchanged form saves nothing and shows nothing.
    if (!form_->isModified())
        return;
    const std::string name = gui::toStoredText(ui_.name->text());
    ApplicationValues values{gui::toStoredText(form_->usernameValue()),
                             gui::toStoredText(form_->passwordValue()),
                             gui::toStoredText(ui_.note->toPlainText()),
                             gui::toStoredText(ui_.url->text()),
                             form_->expiryText(),
                             gui::toStoredText(ui_.extra->text())};

    // A save with no name is allowed only when the repository already has entries, so that it just
    // writes them.
    if (name.empty() && repository_->entryCount() == 0) {
        services_.dialogs.error(translated("Enter at least an Application name"), translated("Error"));
        return;
    }
    if (repository_->passphrase().empty()) {
        refuseEmptyPassphrase("ERROR: Passphrase is empty.");
        return;
    }
    // A repository with no file asks for a path first; cancelling that dialog abandons the save.
    if (repository_->filePath().empty() && !chooseNewRepositoryPath())
        return;
    // The backup is made before any change to the repository in memory.
    makeAutomaticBackup();

    if (name.empty()) {
        saveWithoutEntry(values);
        return;
    }
    if (!repository_->hasApplication(name)) {
        // If the add is refused, the method stops before the tree, the editor and the favourites
        // are touched.
        if (!repository_->addApplication(name, values))
            return;
        // The new application goes into the group tree with nullptr as its parent. The view is
        // refreshed after that, because insert changes the model directly.
        repository_->changeGroupTree().insert(nullptr, name, GroupTree::NewApplicationImage, GroupTree::Kind::Application);
        ui_.tree->refresh();
        editor_->addApplication(name);
        // Only when the name was newly added to the favourites is the box rebuilt and set back to
        // its first item.
        if (repository_->addFavourite(name)) {
            showFavourites();
            ui_.favourites->setCurrentIndex(0);
            editor_->appendFavourite(name);
        }
    } else {
        // Only a form opened as a new entry asks before overwriting; editing an entry that is
        // already shown replaces its values without asking.
        if (form_->isNewEntry()) {
            const std::string question = fillPlaceholders(
                translate("An Application Name (ID) \"%s\" already exists.\nDo you want really overwrite \"%s\"?"),
                {name, name});
            if (services_.dialogs.askYesNo(gui::fromStoredText(question), UserDialogs::DefaultCaption,
                                           MessageIcon::Warning) != DialogAnswer::Yes)
                return;
        }
        // The name already exists, so its values are replaced in place and the tree and favourites
        // stay as they are.
        repository_->setApplication(name, values);
    }

    // The success status is set before the write; if the write fails, writeRepository replaces it
    // with SaveFailedStatus. The change in memory stays either way.
    ui_.setStatus(translated("Repository Saved."));
    if (!writeRepository())
        return;
    // The saved username and password become the form's current values before it is cleared.
    form_->setCurrentValues(gui::fromStoredText(values.username), gui::fromStoredText(values.password));
    form_->clear();
    form_->setModified(false);
    log("Repository Saved.");
}

void CVelmoraDlg::saveWithoutEntry(const ApplicationValues& values)
{
    // Values without a name would be lost: the user is asked for the name instead.
    if (!values.url.empty() || !values.username.empty() || !values.password.empty() || !values.note.empty()) {
        services_.dialogs.error(translated("Enter at least the Application name"), translated("Error"));
        log("ERROR: Application name is empty.");
        return;
    }
    ui_.setStatus(translated("Repository Saved."));
    if (!writeRepository())
        return;
    form_->clear();
    form_->setModified(false);
    log("Repository Saved.");
    // Unlike a named save, the current values are dropped after the form is cleared.
    form_->clearCurrentValues();
}

void CVelmoraDlg::saveRepositoryAs()
{
    // Writing needs the passphrase, so Save As refuses an empty one before the file dialog opens.
    if (repository_->passphrase().empty()) {
        refuseEmptyPassphrase("SAVE ERROR: Passphrase is empty.");
        return;
    }
    const auto chosen = services_.files.saveFile(QString::fromLatin1(RepositoryFilter), QStringLiteral("kvf"),
                                                 repositoryFolder(), this);
    if (!chosen)
        return;
    const std::string path = *chosen;
    const std::string oldPath = repository_->filePath();
    // Saving onto the open file itself is refused. When the repository has no file yet, oldPath is
    // empty and this never matches.
    if (sameFile(path, oldPath)) {
        services_.dialogs.error(translated("Destination and source are the same file!"), translated("Error"));
        return;
    }
    ui_.setStatus(translated("Repository saved as ") + gui::fromStoredText(path));
    // The copy's file may be shared too: its writers take turns with this one.
    const WriterLock turn = WriterLock::acquire(path);
    if (!repository_->saveTo(path)) {
        services_.dialogs.error(translated("Save Error : check file path"), translated("Error"));
        ui_.setStatus(translated(SaveFailedStatus));
        return;
    }
    // From here on the repository is the new file, with the same cipher. rememberRepositoryFile
    // then makes the saved content the merge base and moves the file watch to the new path.
    repository_->setPathAndCipher(path, repository_->cipher());
    rememberRepositoryFile();
    EventLog::instance().openForRepository(path);
    form_->clearCurrentValues();
    form_->clear();
    // The default file in the settings follows the copy only if it named the old file.
    if (settings_.filePath() == oldPath) {
        settings_.setFilePath(path);
        settings_.save();
    }
    form_->showPath(path);
}

// --- Delete ----------------------------------------------------------------------------------

void CVelmoraDlg::deleteApplication()
{
    const std::string name = gui::toStoredText(ui_.name->text());
    if (name.empty()) {
        services_.dialogs.error(translated("Application name is empty."), translated("Error"));
        return;
    }
    // The name fills the one %s in the question.
    const std::string question = fillPlaceholders(translate("Do you really want to delete '%s' application?"), {name});
    if (services_.dialogs.askYesNo(gui::fromStoredText(question), QStringLiteral("Warning"), MessageIcon::Question) !=
        DialogAnswer::Yes)
        return;
    // The backup is taken after the user confirms and before anything is removed.
    makeAutomaticBackup();
    // The application leaves the table, the favourites and the tree; a name only the tree or the
    // favourites still held goes from them all the same.
    bool inTable = false;
    // The removal runs inside changeTree so the tree view is told about nodes that disappear.
    // inTable is false when the table had no such application.
    ui_.tree->changeTree([&] { inTable = removeApplicationEverywhere(*repository_, name); });
    // Even when the name was not in the table, the method goes on: it logs, refreshes the
    // favourites and the editor, and writes.
    if (!inTable)
        services_.dialogs.error(translated("Application name is not valid."), translated("Error"));
    EventLog::instance().append(translate("Application ") + name + translate(" deleted"));

    showFavourites();
    editor_->removeApplication(name);
    ui_.favourites->setCurrentIndex(0);
    // The result of writeRepository is not looked at here; a failed write shows its own error and
    // replaces this status.
    ui_.setStatus(translated("Application deleted. Repository Saved."));
    // A repository without a file keeps the change until it is saved under a name.
    if (!repository_->filePath().empty())
        writeRepository();
    form_->clearCurrentValues();
    form_->clear();
    form_->setModified(false);
}

// --- New and Open ----------------------------------------------------------------------------

void CVelmoraDlg::newRepository()
{
    // Both No and Cancel leave the current repository open.
    if (services_.dialogs.askYesNoCancel(translated("Do you want to create a new repository?")) != DialogAnswer::Yes)
        return;
    // The current entry is saved first only when the repository has entries;
    // saveEntryAndRepository still does nothing for an unchanged form.
    if (repository_->entryCount() > 0)
        saveEntryAndRepository();
    // The new repository has no file path and uses the cipher stored in the settings.
    adoptRepository(std::make_unique<PasswordMap>("", cipherFromStored(settings_.EncryptionType)));
    form_->clearCurrentValues();
    protectedClipboard_.clear();
    form_->setModified(false);
    resetFavouritesBox();
    EventLog::instance().open("", EventLog::Passphrase);
    loadDefaultTree();
    ui_.editCheck->setChecked(true);
    form_->clear();
    form_->showPath("");
    ui_.setStatus(translated("New Repository created."));
    // The NewPassphrase command runs last, because saves refuse a repository whose passphrase is
    // empty.
    runCommand(command_id::NewPassphrase);
}

void CVelmoraDlg::openAnotherRepository()
{
    const auto chosen = services_.files.openFile(QString::fromLatin1(RepositoryFilter), repositoryFolder(), this);
    if (!chosen)
        return;
    const std::string path = *chosen;
    // Choosing the file that is already open is refused before any passphrase is asked for.
    if (sameFile(path, repository_->filePath())) {
        services_.dialogs.error(translated("File already opened"), translated("Error"));
        return;
    }
    // A false result means a cancel or an unreadable file. A wrong passphrase never returns here,
    // because failLoadingAnother ends the process.
    if (!loadAnotherRepository(path))
        return;
    services_.dialogs.information(QStringLiteral("File ") + gui::fromStoredText(path) + translated(" successfully loaded"));
    form_->clearCurrentValues();
    protectedClipboard_.clear();
    form_->showPath(path);
    // The user may make the new file the default only after it has loaded.
    askToMakeDefault(path);
    restoreFromTray();
    form_->clear();
}

bool CVelmoraDlg::loadAnotherRepository(const std::string& path)
{
    // An unreadable file is turned away before the passphrase dialog opens.
    if (!canOpenForReading(path)) {
        services_.dialogs.error(translated("Error opening file"), translated("Error"));
        return false;
    }
    // The passphrase dialog of an unlock: only the passphrase, "Cancel" instead of "New".
    loginDialog_.reset();
    loginDialog_ = std::make_unique<KeyBoardDlg>(services_.dialogs, services_.files, KeyBoardDlg::Purpose::PassphraseOnly, this);
    loginDialog_->setRepositoryPath(path);
    int result = 0;
    {
        // The inactivity check is paused only while the modal dialog runs, so the window cannot
        // lock during typing; the pause ends at the closing brace.
        const auto pause = lock_.pauseInactivityCheck();
        result = loginDialog_->exec();
    }
    // Cancelling leaves the current repository as it was.
    if (result == KeyBoardDlg::ResultNewOrCancel)
        return false;

    // The file is loaded into a separate map, which replaces the open repository only after it
    // opens with the passphrase.
    auto loaded = std::make_unique<PasswordMap>(path, cipherFromStored(settings_.EncryptionType));
    const SecureBuffer passphrase(loginDialog_->passphrase());
    // The passphrase now lives in the SecureBuffer, and the dialog's own copy is dropped.
    loginDialog_->forgetEntered();
    try {
        if (!loaded->load(passphrase).records(passphrase)) {
            failLoadingAnother(path, WrongKeyExitCode);
            return false;
        }
    } catch (const ProcessExitRequested&) {
        throw;
    } catch (const std::exception&) {
        // A wrong passphrase of a TripleDES file fails the envelope's check while loading.
        failLoadingAnother(path, LoginFailureExitCode);
        return false;
    }

    // The loaded map replaces the open repository only at this point.
    adoptRepository(std::move(loaded));
    showFavourites();
    ui_.favourites->setCurrentIndex(0);
    // The event log is switched to the new file before the load is recorded, so the entry lands in
    // that file's log.
    EventLog::instance().openForRepository(path);
    EventLog::instance().append(translate("LOAD: new file loaded ") + path);
    return true;
}

void CVelmoraDlg::failLoadingAnother(const std::string& path, int exitCode)
{
    services_.dialogs.message(translated("Passphrase doesn't match. Program Abort."), translated("Error"),
                              MessageIcon::Error);
    // This line goes to the current repository's log. After openForRepository switches the log,
    // the next warning goes to the rejected file's log.
    log("* WARNING: Loading file: Attempt to access to another repository with wrong passphrase");
    // The tray icon is removed and the clipboard is emptied before the window hides and the
    // process exits with the given code.
    tray_.remove();
    EventLog::instance().openForRepository(path);
    emptyClipboardIfSet();
    log("* WARNING: Loading file: Login-Failed attempt to access to this repository with wrong passphrase");
    hide();
    services_.exits.exit(exitCode);
}

void CVelmoraDlg::refillFromRepository()
{
    // The tree and favourites are rebuilt from the repository, and the first favourite is
    // selected.
    showRepositoryTree();
    showFavourites();
    ui_.favourites->setCurrentIndex(0);
}

// --- Import and export -----------------------------------------------------------------------

void CVelmoraDlg::importRepository()
{
    const QString warning = translated("This operation will overlap your current repository file. \nPlease, make sure to "
                                       "have saved a backup of your data before to continue.\nProceed?");
    // Only Yes goes on with the import.
    if (services_.dialogs.askYesNoCancel(warning, translated("Import Repository"), MessageIcon::Warning) !=
        DialogAnswer::Yes)
        return;
    // The backup is made before the file is chosen, so it exists even if the file dialog is
    // cancelled.
    makeAutomaticBackup();
    const auto chosen = services_.files.openFile(QString::fromLatin1(ModelFilter), repositoryFolder(), this);
    if (!chosen)
        return;
    // The text model is read into the open repository; on failure only an error is shown.
    if (!repository_->importTextModel(*chosen)) {
        services_.dialogs.error(translated("Error Importing data"), translated("Error"));
        return;
    }
    refillFromRepository();
    ui_.editCheck->setChecked(true);
    form_->clear();

    QString done = gui::fromStoredText(*chosen) + translated(" was successfully imported");
    // The repository's file is named only when it has one.
    if (!repository_->filePath().empty())
        done += translated(" in ") + gui::fromStoredText(repository_->filePath()) + QLatin1Char('.');
    services_.dialogs.message(done, QString::fromLatin1(UserDialogs::DefaultCaption), MessageIcon::Warning);
    EventLog::instance().append(gui::toStoredText(done));

    // A repository without a file keeps the imported data until it is saved under a name.
    if (repository_->filePath().empty() || !writeRepository())
        return;
    ui_.setStatus(translated("Repository Saved."));
    ui_.setStatus(translated("Repository imported."));
}

void CVelmoraDlg::exportRepository()
{
    // The dialog picks both the path and the format that is written to it.
    CExportDlg dialog(services_.files, repositoryFolder(), this);
    int result = 0;
    {
        // The inactivity check stays paused only while the export dialog is open.
        const auto pause = lock_.pauseInactivityCheck();
        result = dialog.exec();
    }
    if (result != QDialog::Accepted)
        return;
    const std::string path = dialog.path();
    // Accepting the dialog with no file name is refused here.
    if (path.empty()) {
        services_.dialogs.error(translated("FileName is empty"), translated("Error"));
        return;
    }
    bool written = false;
    // Translation is passed in as a function to the CSV and XML exporters, which receive it with
    // the reporter.
    const TranslateFunction translateText = [](const std::string& english) { return translate(english); };
    // No case sets written for any other format, so it stays false and the error below is shown.
    switch (dialog.format()) {
    case ExportFormat::TextModel: written = repository_->exportTextModel(path); break;
    case ExportFormat::Csv: written = exportCsv(*repository_, path, reporter_, translateText); break;
    case ExportFormat::Xml: written = exportXml(*repository_, path, reporter_, translateText); break;
    }
    if (!written) {
        services_.dialogs.error(translated("Error saving file"), translated("Error"));
        return;
    }
    const QString done = translated("Repository successfully exported in ") + gui::fromStoredText(path);
    // The same text goes to the event log and to the message shown to the user.
    EventLog::instance().append(gui::toStoredText(done));
    services_.dialogs.information(done);
}

}  // namespace kestrova::app
