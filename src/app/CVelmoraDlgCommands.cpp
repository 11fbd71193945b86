// The main window's commands: the command table, from which every command's action is made, and
// the work of Copy to Clipboard.
#include "app/CVelmoraDlg.h"

#include "app/DesktopLauncher.h"
#include "app/EntryForm.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowTexts.h"
#include "controls/CButtonST.h"
#include "controls/CColorEdit.h"

#include <QAction>
#include <QUrl>

#include <functional>

namespace kestrova::app {

// What Copy to Clipboard takes from the form and what the status line says then.
struct CopiedField {
    // A plain function pointer rather than a std::function. The readers below capture nothing, so
    // each lambda converts to one, and every CopiedField can stay constexpr. The value is read at
    // the moment of the copy, not when the table is built.
    QString (*value)(const EntryForm& form, const MainWindowUi& ui);
    // The copy button that says its tooltip again, also when the menu copies; 0 for none.
    int button;
    // Untranslated English, passed through translated() when a plain copy is shown on the status
    // line.
    const char* plainStatus;
    // The status text used instead when AntiClipMethod is set; for example, copying the password
    // then shows "Password safely copied to Clipboard."
    const char* protectedStatus;
};

namespace {

// The username and password as they are, also while the form shows the mask instead.
constexpr CopiedField CopiedUsername{[](const EntryForm& form, const MainWindowUi&) { return form.usernameValue(); },
                                     button_id::CopyUsername, "Username copied to Clipboard.",
                                     "Username safely copied to Clipboard."};
// Like the username, it names its button, so a menu copy also makes copyField reset that button's
// tooltip.
constexpr CopiedField CopiedPassword{[](const EntryForm& form, const MainWindowUi&) { return form.passwordValue(); },
                                     button_id::CopyPassword, "Password copied to Clipboard.",
                                     "Password safely copied to Clipboard."};
// The note, URL and extra field are read straight from their widgets. With button 0, copyField
// resets no tooltip for them.
constexpr CopiedField CopiedNote{[](const EntryForm&, const MainWindowUi& ui) { return ui.note->toPlainText(); }, 0,
                                 "Notes copied to Clipboard.", "Notes safely copied to Clipboard."};
// The URL is taken as the line edit's text, whatever it currently holds, even an unsaved edit.
constexpr CopiedField CopiedUrl{[](const EntryForm&, const MainWindowUi& ui) { return ui.url->text(); }, 0,
                                "URL copied to Clipboard.", "URL safely copied to Clipboard."};
// The extra field also comes from its widget, so it is copied as shown rather than from the
// repository's stored value.
constexpr CopiedField CopiedExtra{[](const EntryForm&, const MainWindowUi& ui) { return ui.extra->text(); }, 0,
                                  "Extra Password/Sensitive Data Field copied to Clipboard.",
                                  "Extra Password/Sensitive Data Field safely copied to Clipboard."};

// Whether a menu item comes after a separator.
constexpr bool NewGroup = true;
// A row with SameGroup follows the previous item without a separator; for example, "Save As"
// follows "Save" directly, while "Lock" gets a separator before it.
constexpr bool SameGroup = false;

}  // namespace

// Builds one QAction per table row through ui_.addCommand, in row order, so the rows decide the
// menu order. runCommand and pressButton later reach the commands only through the actions and
// buttons added here.
void CVelmoraDlg::connectCommands()
{
    // One row a command, in the order of the menu. A command with a menu item carries the number
    // of its menu command; the two buttons without one (Open URL, the Lock button, which locks
    // without a log line) have actions of their own, without menu item and number.
    struct Command {
        // 0 in the two button-only rows at the table's end.
        int id;
        // None in the rows without a menu item.
        MainMenu menu;
        bool startsGroup;
        // The menu text, where '&' marks the mnemonic letter.
        const char* text;
        // A name for the action, passed to addCommand with the rest of the row.
        const char* role;
        int button;  // the icon button bound to it, 0 for none
        // A std::function, so the same column holds both member-function pointers such as
        // &CVelmoraDlg::newRepository and lambdas that pass an argument. Both are called with the
        // window as the object.
        std::function<void(CVelmoraDlg&)> work;
    };
    using enum MainMenu;
    using Mode = CSoftKeyBoardDlg::Mode;
    // A local array that ends when this function returns. Each row's work is therefore copied into
    // its connected lambda below.
    const Command commands[] = {
        {command_id::NewRepository, File, SameGroup, "&New", "newRepositoryCommand", 0, &CVelmoraDlg::newRepository},
        {command_id::Open, File, SameGroup, "&Open", "openCommand", button_id::OpenRepository,
         &CVelmoraDlg::openAnotherRepository},
        {command_id::Save, File, SameGroup, "&Save", "saveCommand", button_id::Save, &CVelmoraDlg::saveEntryAndRepository},
        {command_id::SaveAs, File, SameGroup, "Save &As", "saveAsCommand", 0, &CVelmoraDlg::saveRepositoryAs},
        {command_id::Lock, File, NewGroup, "Lock", "lockCommand", 0, &CVelmoraDlg::lockRepository},
        {command_id::GeneratePassKey, File, NewGroup, "&Generate PassKey", "generatePassKeyCommand",
         button_id::GeneratePassKey, &CVelmoraDlg::showPassKeyGeneration},
        {command_id::InstallToUsb, File, SameGroup, "Install to USB Memory", "installToUsbCommand", button_id::InstallToUsb,
         &CVelmoraDlg::showInstallToRemovableDrive},
        {command_id::Import, File, NewGroup, "&Import From File", "importCommand", button_id::Import,
         &CVelmoraDlg::importRepository},
        {command_id::Export, File, SameGroup, "E&xport To File", "exportCommand", button_id::Export,
         &CVelmoraDlg::exportRepository},
        {command_id::Exit, File, NewGroup, "&Exit", "exitCommand", 0, &CVelmoraDlg::exitProgram},

        {command_id::EditRepository, Edit, SameGroup, "&Repository", "editRepositoryCommand", button_id::EditRepository,
         &CVelmoraDlg::showRepositoryEditor},
        {command_id::NewApplication, Edit, NewGroup, "&New Application", "newApplicationCommand",
         button_id::NewApplication, &CVelmoraDlg::newApplication},
        {command_id::DeleteApplication, Edit, SameGroup, "&Delete Application", "deleteApplicationCommand",
         button_id::DeleteApplication, &CVelmoraDlg::deleteApplication},
        {command_id::CopyUsername, CopyToClipboard, NewGroup, "&Username", "copyUsernameCommand", button_id::CopyUsername,
         [](CVelmoraDlg& window) { window.copyField(CopiedUsername); }},
        {command_id::CopyPassword, CopyToClipboard, SameGroup, "Password/PIN", "copyPasswordCommand",
         button_id::CopyPassword, [](CVelmoraDlg& window) { window.copyField(CopiedPassword); }},
        {command_id::CopyNote, CopyToClipboard, SameGroup, "Note", "copyNoteCommand", 0,
         [](CVelmoraDlg& window) { window.copyField(CopiedNote); }},
        {command_id::CopyUrl, CopyToClipboard, SameGroup, "Url", "copyUrlCommand", 0,
         [](CVelmoraDlg& window) { window.copyField(CopiedUrl); }},
        {command_id::CopyExtra, CopyToClipboard, SameGroup, "Extra Password/Sensitive Data", "copyExtraCommand", 0,
         [](CVelmoraDlg& window) { window.copyField(CopiedExtra); }},
        {command_id::Find, Edit, NewGroup, "Find", "findCommand", button_id::Find, &CVelmoraDlg::showFinder},

        {command_id::ExpiredPasswords, View, SameGroup, "Expired Passwords", "expiredPasswordsCommand", button_id::Expired,
         &CVelmoraDlg::showExpiredList},
        {command_id::ViewLog, View, SameGroup, "&Log", "viewLogCommand", 0, &CVelmoraDlg::showLog},
        {command_id::RepositoryInfo, View, SameGroup, "Repository Info", "repositoryInfoCommand", 0,
         &CVelmoraDlg::showRepositoryInfo},
        {command_id::HidePasswordOnEdit, View, NewGroup, "Hide Pass&word On Edit", "hidePasswordOnEditCommand", 0,
         &CVelmoraDlg::toggleHidePasswordOnEdit},

        {command_id::PasswordGenerator, Tools, SameGroup, "Password &Generator", "passwordGeneratorCommand",
         button_id::Generator, &CVelmoraDlg::showGenerator},
        {command_id::PasswordStrength, Tools, SameGroup, "Password &Strength", "passwordStrengthCommand",
         button_id::Strength, &CVelmoraDlg::showStrengthOfShownEntry},
        {command_id::SoftKeyboard, Tools, SameGroup, "Soft &Keyboard", "softKeyboardCommand", button_id::SoftKeyboard,
         [](CVelmoraDlg& window) { window.showSoftKeyboard(Mode::SoftKeyboard); }},
        {command_id::NewPassphrase, Tools, NewGroup, "New &Passphrase", "newPassphraseCommand", 0,
         [](CVelmoraDlg& window) { window.showSoftKeyboard(Mode::PassphraseChange); }},
        {command_id::Options, Tools, NewGroup, "Options", "optionsCommand", button_id::Options, &CVelmoraDlg::showOptions},

        {command_id::Help, Help, SameGroup, "&Help", "helpCommand", button_id::Help, &CVelmoraDlg::showHelp},
        {command_id::WebPage, Help, SameGroup, "Tolvane Soft Web Page", "webPageCommand", 0,
         &CVelmoraDlg::openMakerWebPage},
        {command_id::About, Help, NewGroup, "A&bout Kestrova", "aboutCommand", 0, &CVelmoraDlg::showAbout},

        {0, None, SameGroup, "Open URL", "openUrlCommand", button_id::OpenUrl, &CVelmoraDlg::openUrl},
        {0, None, SameGroup, "Lock", "lockButtonCommand", button_id::Lock, &CVelmoraDlg::lockAndCloseToTray},
    };
    for (const Command& command : commands) {
        // The action is created even for the rows with menu None; it then serves only the bound
        // button.
        QAction* action = ui_.addCommand(command.menu, command.startsGroup, command.text, command.id, command.role);
        // work is captured by value, so the handler keeps its own copy after the array is gone.
        // With no repository open, a trigger does nothing and shows nothing.
        connect(action, &QAction::triggered, this, [this, work = command.work] {
            // Commands work on the open repository, which the start provides.
            if (repository_)
                work(*this);
        });
        // The button is bound to the same action as the menu item, so both go through the same
        // repository check.
        if (command.button != 0)
            ui_.bindButton(command.button, action);
    }
    // Only this command gets a checkable action; the table has no column for it, so it is set
    // after the loop.
    ui_.action(command_id::HidePasswordOnEdit)->setCheckable(true);
}

// A trigger goes through the same handler as a menu click, so the check for an open repository
// applies here too.
void CVelmoraDlg::runCommand(int commandId)
{
    // An id with no action gives nullptr, and nothing happens.
    if (QAction* action = ui_.action(commandId))
        action->trigger();
}

// Works the same way for icon buttons: an id with no button does nothing.
void CVelmoraDlg::pressButton(int buttonId)
{
    if (gui::CButtonST* button = ui_.button(buttonId))
        button->click();
}

// The order is: the tooltip reset first, then the value read from the current form, then exactly
// one of the two copy paths, and last the matching status line.
void CVelmoraDlg::copyField(const CopiedField& field)
{
    if (field.button != 0)
        ui_.resetTooltip(field.button);
    // Read only now, so a value edited but not yet saved is the one copied.
    const QString value = field.value(*form_, ui_);
    // The setting is read on every copy, so a change in the options affects the very next copy.
    if (settings_.AntiClipMethod) {
        // One paste receives the value; clipboard monitors and later readers get an empty text.
        protectedClipboard_.copy(value);
        ui_.setStatus(translated(field.protectedStatus));
        return;
    }
    // Without clipboard protection the value goes through copyMarkedSecret, and the plain status
    // text follows.
    copyMarkedSecret(value);
    ui_.setStatus(translated(field.plainStatus));
}

void CVelmoraDlg::openMakerWebPage()
{
    // MakerWebPage is plain ASCII, so fromLatin1 keeps it unchanged. openUrl's result is not
    // looked at, so the log line below is written either way.
    services_.launcher.openUrl(QUrl(QString::fromLatin1(MakerWebPage)));
    log("Opened TolvaneSoft Web Page.");
}

}  // namespace kestrova::app
