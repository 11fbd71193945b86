/*
 * Builds the main window's widgets and finds them again by number. build() creates a stacked
 * widget with the form page and a locked page, then the labels, form controls, icon buttons and
 * menu bar, and finally lays them out. It must run before any other method, because every other
 * method dereferences the pointers it fills. Menu commands are added afterwards with addCommand,
 * which records each action by its command number. bindButton ties a button to one of those
 * actions, and the lookups return null for unknown numbers.
 */
#include "app/MainWindowUi.h"

#include "app/MainWindowIds.h"
#include "app/MainWindowTexts.h"
#include "controls/CButtonST.h"
#include "controls/CColorEdit.h"
#include "controls/CColorStatic.h"
#include "controls/CComboBoxBold.h"
#include "controls/CSerializedTreeCtrl.h"
#include "controls/ControlId.h"
#include "controls/Resources.h"
#include "settings/gui/TranslatedText.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QTimeEdit>

#include <iterator>

namespace kestrova::app {
namespace {

using gui::WindowsColor;

// Each button's index in this table sets its x position. The bitmap column holds the picture the
// button starts with.
constexpr MainWindowUi::ButtonSpec Buttons[] = {
    {button_id::OpenRepository, 205, "Open Repository", "openRepositoryButton"},
    {button_id::Save, 163, "Save Repository", "saveRepositoryButton"},
    {button_id::Lock, 207, "Lock", "lockButton"},
    {button_id::NewApplication, 198, "Add New Application", "addNewApplicationButton"},
    {button_id::DeleteApplication, 203, "Delete Application", "deleteApplicationButton"},
    {button_id::EditRepository, 172, "Edit Repository", "editRepositoryButton"},
    {button_id::Find, 197, "Find in Repository", "findButton"},
    {button_id::CopyUsername, 160, "Copy Username To Clipboard", "copyUsernameButton"},
    {button_id::CopyPassword, 165, "Copy Password To Clipboard", "copyPasswordButton"},
    {button_id::OpenUrl, 164, "Open URL", "openUrlButton"},
    {button_id::Generator, 202, "Password Generator", "passwordGeneratorButton"},
    {button_id::Strength, 173, "Strength Calculator", "strengthCalculatorButton"},
    {button_id::SoftKeyboard, 211, "Soft Keyboard", "softKeyboardButton"},
    {button_id::Expired, 204, "Expired Passwords", "expiredPasswordsButton"},
    {button_id::GeneratePassKey, 200, "Generate a Passkey", "generatePassKeyButton"},
    {button_id::Import, 208, "Import Repository", "importButton"},
    {button_id::Export, 209, "Export Repository", "exportButton"},
    {button_id::InstallToUsb, 212, "Install To USB", "installToUsbButton"},
    {button_id::Options, 201, "Options", "optionsButton"},
    {button_id::Help, 210, "Help", "helpButton"},
};


// The pixel geometry of the fixed template layout: the button row, the panel widths and the label
// and edit heights.
constexpr int ButtonRowTop = 3;
constexpr int ButtonStep = 37;
constexpr int ButtonSize = 35;
constexpr int PanelWidth = 255;
constexpr int WidePanelWidth = 520;
constexpr int LabelHeight = 16;
constexpr int EditHeight = 22;

// One caption label: its control number, English text, background colour and object name.
struct LabelSpec {
    int id;
    const char* text;
    quint32 background;
    const char* role;
};

constexpr LabelSpec Labels[] = {
    {main_id::PathLabel, "Kestrova File :", 0xEBEBEB, "pathLabel"},
    {main_id::FavouritesLabel, "Favorites", 0xEBEBEB, "favouritesLabel"},
    {main_id::NameLabel, "Application Name (ID)", 0xCBCBCB, "nameLabel"},
    {main_id::UsernameLabel, "Username", 0xCBCBCB, "usernameLabel"},
    {main_id::UrlLabel, "URL", 0xCBCBCB, "urlLabel"},
    {main_id::ExtraLabel, "Extra Password/Sensitive Data Field", 0xCBCBCB, "extraLabel"},
    {main_id::GroupLabel, "Group", 0xEBEBEB, "groupLabel"},
    {main_id::PasswordLabel, "Password/PIN", 0xD9D9D9, "passwordLabel"},
    {main_id::NoteLabel, "Note", 0xCCCCCC, "noteLabel"},
};

// Returns the control with its own type, so it can be numbered and stored in a single expression.
template <class Control>
Control* numbered(Control* control, int id, const char* role)
{
    gui::setControlId(control, id, QString::fromLatin1(role));
    return control;
}

}  // namespace

// Returns the table and writes its length into count.
const MainWindowUi::ButtonSpec* MainWindowUi::buttonSpecs(int& count)
{
    count = int(std::size(Buttons));
    return Buttons;
}

// Searches the table in order; returns null for an id that has no entry.
const MainWindowUi::ButtonSpec* MainWindowUi::buttonSpec(int id)
{
    for (const auto& item : Buttons) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

void MainWindowUi::build(QMainWindow& window)
{
    // The client page is added first, so it is the page shown until showLockedPage switches.
    pages = new QStackedWidget(&window);
    client = new QWidget(pages);
    numbered(client, main_id::Dialog, "mainClientArea");
    QPalette palette = client->palette();
    palette.setBrush(QPalette::Window, QBrush(gui::bitmap(main_picture::Background)));
    client->setPalette(palette);
    client->setAutoFillBackground(true);
    pages->addWidget(client);
    // Built after the client page so the stack holds exactly those two pages.
    buildLockedPage();
    window.setCentralWidget(pages);

    // These steps need client to exist, so they follow the page setup; layout runs last because it
    // positions widgets all of these create.
    buildLabels();
    buildForm();
    buildButtons();
    buildMenu(window);
    layout(TemplateSize);
}

void MainWindowUi::buildLockedPage()
{
    lockedPage = new QWidget(pages);
    lockedPage->setObjectName(QStringLiteral("lockedPage"));
    auto* column = new QVBoxLayout(lockedPage);
    // The stretches above and below center the status and Unlock button vertically.
    column->addStretch();
    auto* state = new QLabel(gui::translated("Status: Locked"), lockedPage);
    state->setAlignment(Qt::AlignCenter);
    column->addWidget(state);
    unlockButton = new QPushButton(gui::translated("Unlock"), lockedPage);
    unlockButton->setObjectName(QStringLiteral("unlockButton"));
    column->addWidget(unlockButton, 0, Qt::AlignHCenter);
    column->addStretch();
    pages->addWidget(lockedPage);
}

void MainWindowUi::showLockedPage(bool locked)
{
    pages->setCurrentWidget(locked ? lockedPage : client);
}

void MainWindowUi::buildLabels()
{
    for (const auto& item : Labels) {
        auto* label = numbered(new gui::CColorStatic(QString::fromLatin1(item.text), client), item.id, item.role);
        label->setBackgroundColor(WindowsColor(item.background));
        label->setTextColor(WindowsColor(0x000000));
        // Stored by control number so layout can place each label.
        labels[item.id] = label;
    }
}

void MainWindowUi::buildForm()
{
    tree = numbered(new gui::CSerializedTreeCtrl(client), main_id::Tree, "groupTree");
    favourites = numbered(new gui::CComboBoxBold(client), main_id::Favourites, "favourites");
    // The template's own first item, in English until the box is refilled.
    favourites->addItemWithImage(QStringLiteral("New Application"), -1);

    editCheck = numbered(new QCheckBox(QStringLiteral("Edit"), client), main_id::EditCheck, "editCheck");
    name = numbered(new gui::CColorEdit(client), main_id::Name, "applicationName");
    group = numbered(new gui::CColorEdit(client), main_id::Group, "groupPath");
    group->setReadOnly(true);
    username = numbered(new gui::CColorEdit(client), main_id::Username, "username");
    password = numbered(new gui::CColorEdit(client), main_id::Password, "password");
    extra = numbered(new gui::CColorEdit(client), main_id::Extra, "extraPassword");
    // Only the extra field is masked here; username and password are plain edits.
    extra->setEchoMode(QLineEdit::Password);
    note = numbered(new gui::CColorMultiLineEdit(client), main_id::Note, "note");
    url = numbered(new gui::CColorEdit(client), main_id::Url, "url");

    expiresCheck = numbered(new QCheckBox(QStringLiteral("Expires"), client), main_id::ExpiresCheck, "expiresCheck");
    expiryDate = numbered(new QDateEdit(client), main_id::ExpiryDate, "expiryDate");
    expiryDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    expiryDate->setCalendarPopup(true);
    expiryTime = numbered(new QTimeEdit(client), main_id::ExpiryTime, "expiryTime");
    expiryTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    expiryWarning = numbered(new gui::CColorStatic(client), main_id::ExpiryWarning, "expiryWarning");
    expiryWarning->setAlignment(Qt::AlignCenter);
    expiryWarning->hide();

    path = numbered(new gui::CColorEdit(client), main_id::Path, "repositoryPath");
    path->setReadOnly(true);
    status = numbered(new gui::CColorEdit(client), main_id::Status, "statusLine");
    status->setReadOnly(true);
    log = numbered(new QPlainTextEdit(client), main_id::Log, "logView");
    log->setReadOnly(true);
    hiddenDefault = numbered(new QPushButton(QStringLiteral("Hidden"), client), main_id::HiddenDefault, "hiddenDefault");
    hiddenDefault->hide();
}

void MainWindowUi::buildButtons()
{
    int position = 0;
    for (const auto& item : Buttons) {
        auto* button = numbered(new gui::CButtonST(client), item.id, item.role);
        button->setBitmap(item.bitmap);
        button->setToolTip(translated(item.tooltip));
        // Example: the third entry, Lock, lands at x = 3 + 2 × 37 = 77, leaving a 2-pixel gap
        // after each 35-pixel button.
        button->setGeometry(3 + position * ButtonStep, ButtonRowTop, ButtonSize, ButtonSize);
        buttons_[item.id] = button;
        ++position;
    }
}

void MainWindowUi::buildMenu(QMainWindow& window)
{
    QMenuBar* bar = window.menuBar();
    gui::setControlId(bar, 133, QStringLiteral("mainMenu"));

    menus_[MainMenu::File] = bar->addMenu(QStringLiteral("&File"));
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    menus_[MainMenu::Edit] = edit;
    // The submenu gets Edit as its parent but is not placed in Edit yet; menuForNextItem places it
    // when its first item arrives.
    menus_[MainMenu::CopyToClipboard] = new QMenu(QStringLiteral("Copy to Clipboard"), edit);
    menus_[MainMenu::View] = bar->addMenu(QStringLiteral("&View"));
    menus_[MainMenu::Tools] = bar->addMenu(QStringLiteral("&Tools"));
    menus_[MainMenu::Help] = bar->addMenu(QStringLiteral("&?"));
}

QMenu* MainWindowUi::menuForNextItem(MainMenu menu, bool startsGroup)
{
    QMenu* target = menus_.at(menu);
    // The submenu stands in Edit from its first item on; the separator before it goes to Edit.
    const bool placesSubmenu = menu == MainMenu::CopyToClipboard && target->isEmpty();
    QMenu* holder = placesSubmenu ? menus_.at(MainMenu::Edit) : target;
    if (startsGroup)
        holder->addSeparator();
    if (placesSubmenu)
        holder->addMenu(target);
    return target;
}

QAction* MainWindowUi::addCommand(MainMenu menu, bool startsGroup, const char* text, int commandId, const char* role)
{
    const QString caption = QString::fromLatin1(text);
    // An action for no menu gets no control number and is not stored in actions_, so action()
    // cannot find it.
    if (menu == MainMenu::None) {
        auto* action = new QAction(caption, client);
        action->setObjectName(QString::fromLatin1(role));
        return action;
    }
    QAction* action = menuForNextItem(menu, startsGroup)->addAction(caption);
    gui::setControlId(action, commandId, QString::fromLatin1(role));
    actions_[commandId] = action;
    return action;
}

void MainWindowUi::bindButton(int buttonId, QAction* action)
{
    buttonActions_[buttonId] = action;
    // A click resets the tooltip before the action runs, so a new tooltip set by the action is not
    // overwritten.
    QObject::connect(button(buttonId), &QAbstractButton::clicked, action, [this, buttonId, action] {
        resetTooltip(buttonId);
        action->trigger();
    });
}

QAction* MainWindowUi::buttonAction(int buttonId) const
{
    const auto found = buttonActions_.find(buttonId);
    return found == buttonActions_.end() ? nullptr : found->second;
}

void MainWindowUi::layout(QSize clientSize)
{
    // Below WideLayoutWidth the template size is used, so a narrower window keeps the template's
    // geometry instead of shrinking it.
    const bool wide = clientSize.width() >= WideLayoutWidth;
    const int width = wide ? clientSize.width() : TemplateSize.width();
    const int height = wide ? clientSize.height() : TemplateSize.height();
    // Both panels are anchored to the right edge. At width 800, x1 is 265 and x2 is 528, and the
    // tree, 255 wide from x = 3, ends at 258.
    const int x1 = width - 535;
    const int x2 = width - 272;

    labels[main_id::PathLabel]->setGeometry(x1, 40, PanelWidth, LabelHeight);
    path->setGeometry(x1, 56, WidePanelWidth, EditHeight);
    labels[main_id::FavouritesLabel]->setGeometry(x1, 85, PanelWidth, LabelHeight);
    favourites->setGeometry(x1, 100, PanelWidth, 24);
    labels[main_id::NameLabel]->setGeometry(x1, 135, 200, LabelHeight);
    name->setGeometry(x1, 151, PanelWidth, EditHeight);
    labels[main_id::UsernameLabel]->setGeometry(x1, 177, PanelWidth, LabelHeight);
    username->setGeometry(x1, 193, PanelWidth, EditHeight);
    labels[main_id::ExtraLabel]->setGeometry(x1, 219, PanelWidth, LabelHeight);
    extra->setGeometry(x1, 235, PanelWidth, EditHeight);
    labels[main_id::UrlLabel]->setGeometry(x1, 261, PanelWidth, LabelHeight);
    url->setGeometry(x1, 277, PanelWidth, EditHeight);
    expiresCheck->setGeometry(x1, 309, 90, 17);
    expiryWarning->setGeometry(x1 + 95, 309, 160, 17);
    expiryDate->setGeometry(x1, 328, 135, 24);
    expiryTime->setGeometry(width - 395, 328, 115, 24);
    status->setGeometry(x1, 361, WidePanelWidth, EditHeight);
    editCheck->setGeometry(width - 327, 135, 55, LabelHeight);
    labels[main_id::GroupLabel]->setGeometry(x2, 135, PanelWidth, LabelHeight);
    group->setGeometry(x2, 151, PanelWidth, EditHeight);
    labels[main_id::PasswordLabel]->setGeometry(x2, 177, PanelWidth, LabelHeight);
    password->setGeometry(x2, 193, PanelWidth, EditHeight);
    labels[main_id::NoteLabel]->setGeometry(x2, 219, PanelWidth, LabelHeight);
    note->setGeometry(x2, 235, PanelWidth, 116);
    // The tree and the log grow with the window; their bottoms sit at height − 8 and height − 9.
    tree->setGeometry(3, 42, width - 545, height - 50);
    log->setGeometry(x1, 393, 533, height - 402);
}

void MainWindowUi::resetTooltip(int buttonId)
{
    // The lock button tells what it does once it has been pressed.
    if (buttonId == button_id::Lock)
        button(buttonId)->setToolTip(translated("Lock Repository"));
    else if (const ButtonSpec* item = buttonSpec(buttonId))
        button(buttonId)->setToolTip(translated(item->tooltip));
}

void MainWindowUi::setButtonBitmap(int buttonId, int bitmapId)
{
    // Unknown button numbers are ignored.
    if (gui::CButtonST* shown = button(buttonId))
        shown->setBitmap(bitmapId);
}

gui::CButtonST* MainWindowUi::button(int id) const
{
    const auto found = buttons_.find(id);
    return found == buttons_.end() ? nullptr : found->second;
}

QAction* MainWindowUi::action(int commandId) const
{
    const auto found = actions_.find(commandId);
    return found == actions_.end() ? nullptr : found->second;
}

void MainWindowUi::setCommandEnabled(int commandId, bool enabled)
{
    // Unknown command numbers are ignored.
    if (QAction* command = action(commandId))
        command->setEnabled(enabled);
}

void MainWindowUi::setStatus(const QString& text)
{
    status->setText(text);
}

}  // namespace kestrova::app
