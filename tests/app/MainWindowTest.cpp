// The main window: its controls and commands, the layout of a wide window, and the entry form
// (show, refresh, clear, masks, expiry warnings, favourites, set password from another window),
// Repository Info, Open URL, Help and the close box.
#include "MainWindowFixture.h"

#include "app/EntryForm.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowTexts.h"
#include "app/MainWindowUi.h"
#include "controls/CButtonST.h"
#include "controls/CColorEdit.h"
#include "controls/CColorStatic.h"
#include "controls/CComboBoxBold.h"
#include "controls/CSerializedTreeCtrl.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTest>
#include <QTimeEdit>

#include <functional>
#include <iterator>

using namespace main_window_test;
namespace button_id = kestrova::app::button_id;
namespace command_id = kestrova::app::command_id;
using kestrova::app::MainWindowUi;
using kestrova::app::PasswordMask;

namespace {

// Mail's values give username "ann", password "pw1", a two-line note, a URL and extra data
// "extra1", as the form tests below read them back. The last member is the image number the tree
// and favourites box show.
const TestEntry Mail{"Mail", {"ann", "pw1", "first line\nsecond line", "https://mail.example.org", "", "extra1"}, "Email", 3};
// Bank sits in its own group. Its extra data "1234" is what choosing it from the favourites box
// must show.
const TestEntry Bank{"Bank", {"bob", "pw2", "", "", "", "1234"}, "Remote Banking", 51};
// Notes has no group, so it sits at the top level of the tree. It has no username, password or
// URL, and it is not among the default favourites.
const TestEntry Notes{"Notes", {"", "", "just a note", "", "", ""}, "", 22};

// Colours are written as Windows-style values and converted by the same helper the controls use,
// so the comparisons match what the controls hold.
QColor rgb(quint32 windowsColor)
{
    return kestrova::gui::colorFromWindows(windowsColor);
}

// A started window over a repository of Mail, Bank and Notes, Mail and Bank favourites.
struct StartedWindow : MainWindowFixture {
    std::string repository;

    // The constructor only saves the repository with passphrase "secret". No window exists until
    // start() is called, so a test can still set options first.
    explicit StartedWindow(std::vector<TestEntry> entries = {Mail, Bank, Notes},
                           std::vector<std::string> favourites = {"Mail", "Bank"})
    {
        repository = makeRepository("Family.kvf", "secret", entries, favourites);
    }

    // startWith stores the repository path in the settings, builds the window, queues the login
    // answer and runs initialise. qFatal aborts the whole test program, because nothing below can
    // run without a started window.
    CVelmoraDlg& start()
    {
        if (!startWith(repository, "secret"))
            qFatal("the window did not start");
        return *window;
    }
    // Shortcuts to the started window's widgets and entry form. They need start() first, since
    // window is empty until then.
    MainWindowUi& ui() { return window->ui(); }
    kestrova::app::EntryForm& form() { return window->form(); }
};

// Asks the edit's style which character it draws in Password echo mode. The tests use this to tell
// '*' from the multiplication sign of Hide Password On Edit.
QChar passwordCharacterOf(const QLineEdit* edit)
{
    return QChar(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void controlsCarryTheirNumbersAndCommandsTheirState()
    {
        StartedWindow f;
        CVelmoraDlg& window = f.start();
        QCOMPARE(window.windowTitle(), QStringLiteral("Kestrova Dozi"));
        // Each id must find a control under the window. The id goes into the failure message, so a
        // missing one is named.
        for (int id : {1075, 1006, 1083, 1000, 1003, 1001, 1002, 1127, 1021, 1072, 1136, 1133, 1135, 1183, 1096, 1137,
                       1064, 1022, 1171, 1172, 1173, 1174, 1175, 1176, 1177, 1178, 1179})
            QVERIFY2(kestrova::gui::findControl(&window, id), qPrintable(QString::number(id)));
        QCOMPARE(f.ui().expiryDate->displayFormat(), QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(f.ui().labels.at(1178)->backgroundColor(), rgb(0xD9D9D9));
        QCOMPARE(f.ui().labels.at(1179)->backgroundColor(), rgb(0xCCCCCC));
        QCOMPARE(f.ui().labels.at(1173)->backgroundColor(), rgb(0xCBCBCB));
        QVERIFY(f.ui().log->isReadOnly());

        // Every icon button with its picture and tooltip.
        const struct {
            int id;
            int bitmap;
            const char* tooltip;
            bool enabled;
        } buttons[] = {
            {1009, 160, "Copy Username To Clipboard", true}, {1010, 165, "Copy Password To Clipboard", true},
            {1011, 172, "Edit Repository", true},            {1012, 173, "Strength Calculator", true},
            {1062, 163, "Save Repository", true},            {1008, 164, "Open URL", true},
            {1014, 198, "Add New Application", true},         {1013, 197, "Find in Repository", true},
            {1015, 203, "Delete Application", true},         {1102, 200, "Generate a Passkey", true},
            {1016, 202, "Password Generator", true},         {1018, 201, "Options", true},
            {1019, 204, "Expired Passwords", true},          {1031, 205, "Open Repository", true},
            {1032, 207, "Lock", true},                         {1020, 208, "Import Repository", true},
            {1017, 209, "Export Repository", true},          {1023, 211, "Soft Keyboard", true},
            {1033, 210, "Help", true},                        {1024, 212, "Install To USB", true},
        };
        for (const auto& b : buttons) {
            auto* button = kestrova::gui::findControl<kestrova::gui::CButtonST>(&window, b.id);
            QVERIFY2(button, qPrintable(QString::number(b.id)));
            QCOMPARE(button->bitmapId(), b.bitmap);
            QCOMPARE(button->toolTip(), QString::fromLatin1(b.tooltip));
            QCOMPARE(button->isEnabled(), b.enabled);
        }

        // Menu commands are found by id under the menu bar. "&Save" is the one disabled entry,
        // because the freshly started form holds nothing to save.
        const struct {
            int id;
            const char* text;
            bool enabled;
        } commands[] = {
            {57600, "&New", true},          {32821, "&Open", true},
            {32835, "Lock", true},          {32809, "&Generate PassKey", true},
            {32836, "Install to USB Memory", true}, {32819, "&Import From File", true},
            {32818, "E&xport To File", true}, {32808, "Save &As", true},
            {32777, "&Save", false},        {32779, "&Exit", true},
            {32820, "&Repository", true},  {32781, "&New Application", true},
            {32780, "&Delete Application", true}, {32796, "&Username", true},
            {32772, "Password/PIN", true}, {32826, "Note", true},
            {32833, "Url", true},          {32837, "Extra Password/Sensitive Data", true},
            {57636, "Find", true},          {32825, "Expired Passwords", true},
            {32789, "&Log", true},          {32838, "Repository Info", true},
            {32782, "Hide Pass&word On Edit", true}, {32771, "Password &Generator", true},
            {32807, "Password &Strength", true}, {32776, "Soft &Keyboard", true},
            {32773, "New &Passphrase", true}, {32791, "Options", true},
            {32817, "&Help", true},         {32816, "Tolvane Soft Web Page", true},
            {32790, "A&bout Kestrova", true},
        };
        for (const auto& c : commands) {
            auto* action = kestrova::gui::findControl<QAction>(window.menuBar(), c.id);
            QVERIFY2(action, qPrintable(QString::number(c.id)));
            QCOMPARE(action->text(), QString::fromLatin1(c.text));
            QCOMPARE(action->isEnabled(), c.enabled);
        }
        // A pressed button says its tooltip again; the lock button then names what it locks.
        f.ui().button(button_id::Help)->setToolTip(QString());
        window.pressButton(button_id::Help);
        QCOMPARE(f.ui().button(button_id::Help)->toolTip(), QStringLiteral("Help"));
        // The Lock button's reset tooltip is "Lock Repository", not the "Lock" of the table above.
        f.ui().resetTooltip(button_id::Lock);
        QCOMPARE(f.ui().button(button_id::Lock)->toolTip(), QStringLiteral("Lock Repository"));
    }

    void theMenusHoldTheirCommandsInGroups()
    {
        StartedWindow f;
        CVelmoraDlg& window = f.start();
        // Items by text, "-" for a separator, a submenu's items in brackets.
        const std::function<QString(const QMenu*)> itemsOf = [&itemsOf](const QMenu* menu) {
            QStringList items;
            for (const QAction* action : menu->actions()) {
                if (action->isSeparator())
                    items << QStringLiteral("-");
                else if (action->menu())
                    items << action->text() + QLatin1Char('[') + itemsOf(action->menu()) + QLatin1Char(']');
                else
                    items << action->text();
            }
            return items.join(QLatin1Char('|'));
        };
        QStringList menus;
        // Each top-level entry is the menu title, a colon, then its items joined with '|'.
        for (const QAction* top : window.menuBar()->actions())
            menus << top->text() + QStringLiteral(": ") + itemsOf(top->menu());
        QCOMPARE(menus,
                 QStringList({
                     "&File: &New|&Open|&Save|Save &As|-|Lock|-|&Generate PassKey|Install to USB Memory|-|"
                     "&Import From File|E&xport To File|-|&Exit",
                     "&Edit: &Repository|-|&New Application|&Delete Application|-|Copy to Clipboard[&Username|"
                     "Password/PIN|Note|Url|Extra Password/Sensitive Data]|-|Find",
                     "&View: Expired Passwords|&Log|Repository Info|-|Hide Pass&word On Edit",
                     "&Tools: Password &Generator|Password &Strength|Soft &Keyboard|-|New &Passphrase|-|Options",
                     "&?: &Help|Tolvane Soft Web Page|-|A&bout Kestrova",
                 }));
        // Only Hide Password On Edit is a toggle; Save is a plain command.
        QVERIFY(f.ui().action(command_id::HidePasswordOnEdit)->isCheckable());
        QVERIFY(!f.ui().action(command_id::Save)->isCheckable());
    }

    void everyButtonTriggersTheActionOfItsCommand()
    {
        StartedWindow f;
        f.start();
        // A button with a menu command runs that command's action, so both do the same.
        const struct {
            int button;
            int command;
        } withMenuCommand[] = {
            {button_id::OpenRepository, command_id::Open},
            {button_id::Save, command_id::Save},
            {button_id::NewApplication, command_id::NewApplication},
            {button_id::DeleteApplication, command_id::DeleteApplication},
            {button_id::EditRepository, command_id::EditRepository},
            {button_id::Find, command_id::Find},
            {button_id::CopyUsername, command_id::CopyUsername},
            {button_id::CopyPassword, command_id::CopyPassword},
            {button_id::Generator, command_id::PasswordGenerator},
            {button_id::Strength, command_id::PasswordStrength},
            {button_id::SoftKeyboard, command_id::SoftKeyboard},
            {button_id::Expired, command_id::ExpiredPasswords},
            {button_id::GeneratePassKey, command_id::GeneratePassKey},
            {button_id::Import, command_id::Import},
            {button_id::Export, command_id::Export},
            {button_id::InstallToUsb, command_id::InstallToUsb},
            {button_id::Options, command_id::Options},
            {button_id::Help, command_id::Help},
        };
        for (const auto& b : withMenuCommand) {
            QAction* action = f.ui().action(b.command);
            QVERIFY2(action && f.ui().buttonAction(b.button) == action, qPrintable(QString::number(b.button)));
        }
        // Open URL and the Lock button have actions of their own: no menu item, no number.
        QAction* openUrl = f.ui().buttonAction(button_id::OpenUrl);
        QAction* lockButton = f.ui().buttonAction(button_id::Lock);
        // These actions belong to no menu or widget, so associatedObjects is empty, and they carry
        // id 0.
        for (QAction* own : {openUrl, lockButton}) {
            QVERIFY(own);
            QVERIFY(own->associatedObjects().isEmpty());
            QCOMPARE(kestrova::gui::controlId(own), 0);
        }
        QVERIFY(openUrl != lockButton);
        // The Lock button runs its own action, not the menu's Lock command.
        QVERIFY(lockButton != f.ui().action(command_id::Lock));

        // No button is left unbound, and the numbers of the buttons still find the buttons.
        int count = 0;
        // buttonSpecs returns the table and writes its length to count. The 18 paired buttons plus
        // Open URL and Lock make 20, the same number of buttons as the table in the first test.
        const MainWindowUi::ButtonSpec* buttons = MainWindowUi::buttonSpecs(count);
        QCOMPARE(count, int(std::size(withMenuCommand)) + 2);
        for (int i = 0; i < count; ++i) {
            // The spec's role text is the failure message, so an unbound button is named.
            QVERIFY2(f.ui().buttonAction(buttons[i].id), buttons[i].role);
            // Finding a button by its id still gives the same widget the UI holds, so binding
            // actions did not replace the buttons.
            QCOMPARE(kestrova::gui::findControl<kestrova::gui::CButtonST>(f.window.get(), buttons[i].id),
                     f.ui().button(buttons[i].id));
        }
    }

    void aPressWhileTheSaveItemIsGrayedOnlySaysTheTooltip()
    {
        // "&Save" is grayed exactly while the form holds nothing to save; its button stays enabled.
        StartedWindow f;
        CVelmoraDlg& window = f.start();
        // The status text is kept so the test can show that the press changed nothing on the
        // status line.
        const QString status = f.ui().status->text();
        QVERIFY(!f.ui().action(command_id::Save)->isEnabled());
        QVERIFY(f.ui().button(button_id::Save)->isEnabled());
        f.ui().button(button_id::Save)->setToolTip(QString());
        window.pressButton(button_id::Save);
        QCOMPARE(f.ui().button(button_id::Save)->toolTip(), QStringLiteral("Save Repository"));
        QVERIFY(f.dialogs.shown().empty());
        QCOMPARE(f.ui().status->text(), status);
        QVERIFY(!window.form().isModified());
    }

    void aWideWindowMovesTheRightPanelAndGrowsTreeAndLog()
    {
        StartedWindow f;
        f.start();
        MainWindowUi& ui = f.ui();

        // For a width of 1000: x1 = 465 for the right panel's left column and x2 = 728 for its
        // second column. The tree becomes 455 by 550, and the log starts at y 393 and is 198 high.
        ui.layout(QSize(1000, 600));
        const int x1 = 1000 - 535;
        const int x2 = 1000 - 272;
        QCOMPARE(ui.path->pos(), QPoint(x1, 56));
        QCOMPARE(ui.favourites->pos(), QPoint(x1, 100));
        QCOMPARE(ui.name->pos(), QPoint(x1, 151));
        QCOMPARE(ui.url->pos(), QPoint(x1, 277));
        QCOMPARE(ui.expiryDate->pos(), QPoint(x1, 328));
        QCOMPARE(ui.expiryTime->pos(), QPoint(1000 - 395, 328));
        QCOMPARE(ui.status->pos(), QPoint(x1, 361));
        QCOMPARE(ui.editCheck->pos(), QPoint(1000 - 327, 135));
        QCOMPARE(ui.group->pos(), QPoint(x2, 151));
        QCOMPARE(ui.password->pos(), QPoint(x2, 193));
        QCOMPARE(ui.note->pos(), QPoint(x2, 235));
        QCOMPARE(ui.tree->geometry(), QRect(3, 42, 1000 - 545, 600 - 50));
        QCOMPARE(ui.log->geometry(), QRect(x1, 393, 533, 600 - 402));
        const QSize nameSize = ui.name->size();

        // Narrower than 770 pixels: the template's layout.
        ui.layout(QSize(700, 900));
        QCOMPARE(ui.path->pos(), QPoint(780 - 535, 56));
        QCOMPARE(ui.tree->geometry(), QRect(3, 42, 780 - 545, 480 - 50));
        QCOMPARE(ui.name->size(), nameSize);

        // A real resize of the window lays it out.
        f.window->resize(1100, 700);
        QTRY_COMPARE(ui.path->pos(), QPoint(ui.client->width() - 535, 56));
    }

    void showingAnEntryFillsTheReadOnlyForm()
    {
        StartedWindow f;
        f.start();
        MainWindowUi& ui = f.ui();
        // Selecting Mail in the tree shows it in the form; selectByName reports whether the name
        // was found.
        QVERIFY(ui.tree->selectByName(QStringLiteral("Mail")));  // the tree shows what it selects

        QCOMPARE(ui.name->text(), QStringLiteral("Mail"));
        QCOMPARE(ui.group->text(), QStringLiteral("Email"));
        QCOMPARE(ui.username->text(), QStringLiteral("ann"));
        // In read-only mode the password edit holds the mask as literal text with Normal echo, so
        // the real "pw1" is never in the widget; the form still returns it through
        // currentPassword.
        QCOMPARE(ui.password->text(), QString::fromLatin1(PasswordMask));
        QCOMPARE(ui.password->echoMode(), QLineEdit::Normal);
        QCOMPARE(ui.note->toPlainText(), QStringLiteral("first line\nsecond line"));
        QCOMPARE(ui.url->text(), QStringLiteral("https://mail.example.org"));
        QCOMPARE(ui.extra->text(), QStringLiteral("extra1"));
        // The extra data keeps its real text but is drawn with '*' through Password echo.
        QCOMPARE(ui.extra->echoMode(), QLineEdit::Password);
        QCOMPARE(passwordCharacterOf(ui.extra), QChar(u'*'));
        QCOMPARE(ui.extra->palette().color(QPalette::Base), rgb(0x99FFFF));
        QCOMPARE(f.form().currentPassword(), QStringLiteral("pw1"));
        QCOMPARE(f.form().currentUsername(), QStringLiteral("ann"));
        QVERIFY(f.form().isEntryShown());
        QVERIFY(f.form().isUrlPresent());
        QVERIFY(!f.form().isModified());
        QCOMPARE(ui.button(button_id::OpenUrl)->bitmapId(), 162);
        QCOMPARE(ui.button(button_id::DeleteApplication)->bitmapId(), 199);
        QCOMPARE(ui.button(button_id::Save)->bitmapId(), 163);
        QVERIFY(!ui.editCheck->isChecked());
        QVERIFY(ui.editCheck->isEnabled());
        // Item 0 of the favourites box is "New Application", so Mail, the first favourite, is
        // index 1.
        QCOMPARE(ui.favourites->currentIndex(), 1);
        for (QLineEdit* edit : {static_cast<QLineEdit*>(ui.name), static_cast<QLineEdit*>(ui.username),
                                static_cast<QLineEdit*>(ui.password), static_cast<QLineEdit*>(ui.url)}) {
            QVERIFY(edit->isReadOnly());
            QCOMPARE(edit->palette().color(QPalette::Base), rgb(0x99FFFF));
        }
        QCOMPARE(ui.url->textColor(), rgb(0x825050));
        // No expiry: "Expires" off and disabled, no pickers.
        QVERIFY(!ui.expiresCheck->isChecked());
        QVERIFY(!ui.expiresCheck->isEnabled());
        QVERIFY(ui.expiryDate->isHidden());

        // An entry without URL, not among the favourites.
        f.form().showEntry(QStringLiteral("Notes"));
        QCOMPARE(ui.url->text(), QString());
        QVERIFY(!f.form().isUrlPresent());
        QCOMPARE(ui.button(button_id::OpenUrl)->bitmapId(), 164);
        QCOMPARE(ui.favourites->currentIndex(), 0);
        QCOMPARE(ui.group->text(), QString());
        // Read-only, an empty password still shows the mask.
        QCOMPARE(ui.password->text(), QString::fromLatin1(PasswordMask));
    }

    void editModeShowsTheRealValuesAndMarksTheFormModified()
    {
        StartedWindow f;
        // With HideUsernames set, the read-only username is masked like the password.
        f.setOption("HideUsernames", 1);
        f.start();
        MainWindowUi& ui = f.ui();
        f.form().showEntry(QStringLiteral("Mail"));
        QCOMPARE(ui.username->text(), QString::fromLatin1(PasswordMask));

        // Checking Edit puts the real values in the fields with Normal echo and makes the password
        // editable with a white base. It marks the form modified and switches the Save button to
        // bitmap 161.
        ui.editCheck->click();
        QVERIFY(f.form().isEditing());
        QCOMPARE(ui.password->text(), QStringLiteral("pw1"));
        QCOMPARE(ui.password->echoMode(), QLineEdit::Normal);
        QCOMPARE(ui.username->text(), QStringLiteral("ann"));
        QCOMPARE(ui.extra->echoMode(), QLineEdit::Normal);
        QVERIFY(!ui.password->isReadOnly());
        QCOMPARE(ui.password->palette().color(QPalette::Base), rgb(0xFFFFFF));
        QCOMPARE(ui.group->palette().color(QPalette::Base), rgb(0xC8C8C8));
        QCOMPARE(ui.url->textColor(), rgb(0xFF0000));
        QVERIFY(f.form().isModified());
        QCOMPARE(ui.button(button_id::Save)->bitmapId(), 161);

        // Hide Password On Edit: the multiplication sign stands for each character.
        f.window->runCommand(command_id::HidePasswordOnEdit);
        QVERIFY(f.ui().action(command_id::HidePasswordOnEdit)->isChecked());
        QCOMPARE(ui.password->echoMode(), QLineEdit::Password);
        QCOMPARE(passwordCharacterOf(ui.password), QChar(0x00D7));
        QCOMPARE(passwordCharacterOf(ui.extra), QChar(0x00D7));
        QCOMPARE(ui.password->text(), QStringLiteral("pw1"));
        QCOMPARE(ui.password->palette().color(QPalette::Base), rgb(0xFFFFFF));
        QCOMPARE(ui.extra->palette().color(QPalette::Base), rgb(0xFFFFFF));

        // Back to read-only: masks again, the form no longer modified.
        ui.editCheck->click();
        QCOMPARE(ui.password->text(), QString::fromLatin1(PasswordMask));
        QCOMPARE(ui.password->echoMode(), QLineEdit::Normal);
        QCOMPARE(ui.username->text(), QString::fromLatin1(PasswordMask));
        QVERIFY(!f.form().isModified());
        QCOMPARE(f.form().currentUsername(), QStringLiteral("ann"));

        // Focus entering an edit marks the form modified only in edit mode.
        ui.name->setFocus();
        QVERIFY(!f.form().isModified());
    }

    void clearingTheFormPreparesANewEntry()
    {
        StartedWindow f;
        CVelmoraDlg& window = f.start();
        MainWindowUi& ui = f.ui();
        f.form().showEntry(QStringLiteral("Mail"));

        // The New Application button empties the form and forces edit mode, with the Edit box
        // checked and locked. It enables Expires, shows a disabled date picker set to the injected
        // now, and marks the form modified.
        window.pressButton(button_id::NewApplication);
        QCOMPARE(ui.status->text(), QStringLiteral("New Application"));
        QVERIFY(f.form().isNewEntry());
        QVERIFY(!f.form().isEntryShown());
        QCOMPARE(ui.name->text(), QString());
        QCOMPARE(ui.password->text(), QString());
        QVERIFY(ui.editCheck->isChecked());
        QVERIFY(!ui.editCheck->isEnabled());
        QVERIFY(ui.expiresCheck->isEnabled());
        QVERIFY(!ui.expiresCheck->isChecked());
        QVERIFY(ui.expiryDate->isVisible());
        QVERIFY(!ui.expiryDate->isEnabled());
        QCOMPARE(ui.expiryDate->date(), QDateTime::fromSecsSinceEpoch(f.now).date());
        QCOMPARE(ui.button(button_id::DeleteApplication)->bitmapId(), 203);
        QVERIFY(f.form().isModified());

        // "Expires" shows and enables the pickers, and takes them away again.
        ui.expiresCheck->click();
        QVERIFY(ui.expiryDate->isEnabled() && ui.expiryTime->isVisible());
        ui.expiresCheck->click();
        QVERIFY(ui.expiryDate->isHidden() && !ui.expiryTime->isEnabled());

        // Favourites item 0 empties the form and forgets the shown entry's values.
        f.form().showEntry(QStringLiteral("Bank"));
        QCOMPARE(f.form().currentPassword(), QStringLiteral("pw2"));
        // Emitting activated stands in for a user choice. Index 0 drops Bank's values, so
        // currentPassword turns empty as well.
        emit ui.favourites->activated(0);
        QCOMPARE(f.form().currentPassword(), QString());
        QCOMPARE(ui.name->text(), QString());
        QVERIFY(ui.editCheck->isChecked() && !ui.editCheck->isEnabled());

        // Choosing a favourite shows it.
        emit ui.favourites->activated(2);
        QCOMPARE(ui.name->text(), QStringLiteral("Bank"));
        QCOMPARE(ui.extra->text(), QStringLiteral("1234"));
    }

    void expiryWarnings_data()
    {
        // Each row sets the expiry secondsAhead of FixedNow and gives the expected warning text
        // and whether it is drawn in the expired colours.
        QTest::addColumn<qint64>("secondsAhead");
        QTest::addColumn<QString>("warning");  // empty: none shown
        QTest::addColumn<bool>("expired");

        const qint64 day = 86400;
        // Days count whole, so 3 days 23 hours reads as 3; exactly 4 days shows no warning. Under
        // a day shows "EXPIRES TODAY", and zero or less is expired.
        QTest::newRow("3 days and 23 hours") << 3 * day + 23 * 3600 << "EXPIRING IN 3 DAYS" << false;
        QTest::newRow("1 day") << day << "EXPIRING IN 1 DAYS" << false;
        QTest::newRow("4 days") << 4 * day << "" << false;
        QTest::newRow("one minute") << qint64(60) << "EXPIRES TODAY" << false;
        QTest::newRow("now") << qint64(0) << "EXPIRED" << true;
        QTest::newRow("ten days ago") << -10 * day << "EXPIRED" << true;
    }

    void expiryWarnings()
    {
        QFETCH(qint64, secondsAhead);
        QFETCH(QString, warning);
        QFETCH(bool, expired);

        TestEntry entry = Mail;
        // The expiry is stored as local-time text. The window's clock is FixedNow, so the distance
        // to now is exactly secondsAhead.
        entry.values.expiration = expiryText(MainWindowFixture::FixedNow + secondsAhead);
        // One entry and no favourites; the data rows change only its expiry.
        StartedWindow f({entry}, {});
        f.start();
        f.form().showEntry(QStringLiteral("Mail"));
        MainWindowUi& ui = f.ui();

        QVERIFY(ui.expiresCheck->isChecked());
        // A read-only entry with an expiry shows Expires checked but not changeable.
        QVERIFY(!ui.expiresCheck->isEnabled());
        QVERIFY(ui.expiryDate->isVisible());
        // fromSecsSinceEpoch gives local time, as expiryText does, so the pickers must show the
        // same date and time to the second.
        const QDateTime expiry = QDateTime::fromSecsSinceEpoch(MainWindowFixture::FixedNow + secondsAhead);
        QCOMPARE(ui.expiryDate->date(), expiry.date());
        QCOMPARE(ui.expiryTime->time(), expiry.time());
        QCOMPARE(ui.expiryWarning->isVisible(), !warning.isEmpty());
        if (warning.isEmpty())
            return;
        QCOMPARE(ui.expiryWarning->text(), warning);
        // The text and background colours swap between the expired and the coming cases.
        QCOMPARE(ui.expiryWarning->textColor(), expired ? QColor(Qt::white) : rgb(0x7F));
        QCOMPARE(ui.expiryWarning->backgroundColor(), expired ? rgb(0x7F) : rgb(0xD2FAFA));
    }

    void anExpiryBefore1901ShowsNothing()
    {
        TestEntry entry = Mail;
        // An expiry dated before 1901 counts as none: no check and no warning.
        entry.values.expiration = "01/01/1900 10:00:00";
        StartedWindow f({entry}, {});
        f.start();
        f.form().showEntry(QStringLiteral("Mail"));
        QVERIFY(!f.ui().expiresCheck->isChecked());
        QVERIFY(!f.ui().expiryWarning->isVisible());
    }

    void theFavouritesBoxNeverHoldsMoreThan21Items()
    {
        std::vector<TestEntry> entries;
        std::vector<std::string> favourites;
        // Builds 25 top-level entries named App00 to App24, all favourites.
        for (int i = 0; i < 25; ++i) {
            const std::string name = "App" + std::string(i < 10 ? "0" : "") + std::to_string(i);
            entries.push_back({name, {"user", "pw", "", "", "", ""}, "", 2});
            favourites.push_back(name);
        }
        StartedWindow f(entries, favourites);
        f.start();
        auto* box = f.ui().favourites;
        // MaxFavouriteItems covers "New Application" plus 20 favourites, so App00 to App19 are
        // shown and the last five are left out.
        QCOMPARE(box->count(), kestrova::app::EntryForm::MaxFavouriteItems);
        QCOMPARE(box->itemText(0), QStringLiteral("New Application"));
        QCOMPARE(box->itemText(1), QStringLiteral("App00"));
        QCOMPARE(box->itemText(20), QStringLiteral("App19"));
    }

    void theFavouritesBoxIsRefilledFromAList()
    {
        StartedWindow f;
        CVelmoraDlg& window = f.start();
        auto* box = f.ui().favourites;
        f.form().showEntry(QStringLiteral("Bank"));
        // Bank, the second favourite, sits at index 2.
        QCOMPARE(box->currentIndex(), 2);

        // Refilling rebuilds the box from the list: 3 names plus "New Application" make 4 items.
        // Each item takes its entry's image, such as Notes's 22. The selected index stays at 2,
        // now Mail, and the list becomes the repository's favourites.
        window.refillFavourites({"Notes", "Mail", "Bank"});
        QCOMPARE(box->count(), 4);
        QCOMPARE(box->itemText(0), QStringLiteral("New Application"));
        QCOMPARE(box->itemText(1), QStringLiteral("Notes"));
        QCOMPARE(box->itemImage(1), 22);
        QCOMPARE(box->currentIndex(), 2);  // the position chosen before
        QCOMPARE(window.repository()->favourites(), (std::vector<std::string>{"Notes", "Mail", "Bank"}));

        // An empty list leaves only "New Application" selected and clears the repository's
        // favourites.
        window.refillFavourites({});
        QCOMPARE(box->count(), 1);
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(window.repository()->favourites().empty());
    }

    void longRepositoryPathsAreShortened()
    {
        // A 95-character path is kept whole.
        QCOMPARE(kestrova::app::shortenedPath(QString(95, u'a')), QString(95, u'a'));
        const QString path98 = QStringLiteral("/ab") + QString(90, u'x') + QStringLiteral("b.kvf");
        QCOMPARE(path98.size(), 98);
        // "/ab" (3) + 90 + "b.kvf" (5) makes 98 characters. Over 95, the path becomes its first 3
        // characters, "..." and its last 95 characters.
        QCOMPARE(kestrova::app::shortenedPath(path98), QStringLiteral("/ab...") + path98.right(95));

        // The window shows the repository path so.
        MainWindowFixture f;
        // A folder name of 104 characters makes the repository path long enough to be shortened.
        const std::string folder = "deep" + std::string(100, 'd');
        QVERIFY(QDir().mkpath(QString::fromStdString(f.path(folder))));
        const std::string repository = f.makeRepository(folder + "/Family.kvf", "secret", {Mail});
        QVERIFY(f.startWith(repository, "secret"));
        const QString full = QString::fromStdString(repository);
        QCOMPARE(f.window->ui().path->text(), full.left(3) + "..." + full.right(95));
    }

    void repositoryInfoDescribesTheRepository_data()
    {
        // The cipher is stored as a number in EncryptionType, and cipherFromStored maps the same
        // number for the saved repository, so settings and file agree.
        QTest::addColumn<int>("cipher");
        QTest::addColumn<QString>("algorithm");
        QTest::newRow("TripleDES") << 0 << "TripleDES (128 bit keys)";
        QTest::newRow("AES") << 1 << "AES (256 bit keys)";
        QTest::newRow("XChaCha") << 2 << "XChaCha20-Poly1305 with Argon2id (recommended)";
    }

    void repositoryInfoDescribesTheRepository()
    {
        QFETCH(int, cipher);
        QFETCH(QString, algorithm);
        MainWindowFixture f;
        f.setOption("EncryptionType", cipher);
        const std::string repository =
            f.makeRepository("Family.kvf", "secret", {Mail, Bank, Notes}, {}, kestrova::cipherFromStored(cipher));
        QVERIFY(f.startWith(repository, "secret"));
        f.window->runCommand(command_id::RepositoryInfo);
        const auto& box = f.dialogs.shown().back().message;
        // The box lists the path, the 3 entries, No for the PassKey lock (makeRepository saves
        // without it) and the algorithm text of the data row.
        QCOMPARE(box.text, QString::fromStdString("Repository Info\n\n Path:" + repository +
                                                  "\n Entries: 3\n PassKey Binding Access Lock: No\n Encryption Algorithm: ") +
                               algorithm);
        QCOMPARE(box.caption, QStringLiteral("Kestrova"));
        QCOMPARE(box.icon, kestrova::MessageIcon::Information);
    }

    void aPasswordFromAnotherWindowNeedsEditMode()
    {
        StartedWindow f;
        CVelmoraDlg& window = f.start();
        f.form().showEntry(QStringLiteral("Mail"));

        // Outside edit mode the password is refused with an error box, and both the stored
        // password and the mask stay as they were.
        window.setPasswordFromOtherWindow("typed elsewhere");
        QCOMPARE(f.dialogs.shown().size(), std::size_t(1));
        QCOMPARE(f.dialogs.shown()[0].message.text, QStringLiteral("Sorry, You aren't in Edit Mode. Check \"Edit\"."));
        QCOMPARE(f.dialogs.shown()[0].message.caption, QStringLiteral("Kestrova"));
        QCOMPARE(f.dialogs.shown()[0].message.icon, kestrova::MessageIcon::Error);
        QCOMPARE(f.form().currentPassword(), QStringLiteral("pw1"));
        QCOMPARE(f.ui().password->text(), QString::fromLatin1(PasswordMask));

        // Entering edit mode marks the form modified, so the flag is cleared to show that setting
        // the password marks it again. The message count staying at 1 shows that no new box
        // appeared.
        f.ui().editCheck->click();
        f.form().setModified(false);
        window.setPasswordFromOtherWindow("typed elsewhere");
        QCOMPARE(f.dialogs.shown().size(), std::size_t(1));
        QCOMPARE(f.form().currentPassword(), QStringLiteral("typed elsewhere"));
        QCOMPARE(f.ui().password->text(), QStringLiteral("typed elsewhere"));
        QVERIFY(f.form().isModified());
    }

    void openUrlUsesTheDesktopOrTheFormFillersBrowser()
    {
        StartedWindow f;
        CVelmoraDlg& window = f.start();
        f.form().showEntry(QStringLiteral("Mail"));
        // With a URL, the desktop launcher opens it and the status line names it.
        window.pressButton(button_id::OpenUrl);
        QCOMPARE(f.launcher.openedUrls.size(), std::size_t(1));
        QCOMPARE(f.launcher.openedUrls[0], QUrl(QStringLiteral("https://mail.example.org")));
        QCOMPARE(f.ui().status->text(), QStringLiteral("Opened Web URL https://mail.example.org"));

        // An entry without URL opens nothing.
        f.form().showEntry(QStringLiteral("Notes"));
        // Notes has no URL, so nothing is opened and no box is shown.
        window.pressButton(button_id::OpenUrl);
        QCOMPARE(f.launcher.openedUrls.size(), std::size_t(1));

        // No browser could be started: the failure is told, not an opened page.
        f.form().showEntry(QStringLiteral("Mail"));
        // succeed = false makes the launcher report failure. The window then shows an error box
        // and a "Cannot open" status instead of the opened line.
        f.launcher.succeed = false;
        window.pressButton(button_id::OpenUrl);
        QCOMPARE(f.dialogs.shown().size(), std::size_t(1));
        QCOMPARE(f.dialogs.shown().back().message.text,
                 QStringLiteral("No web browser could be started to open https://mail.example.org"));
        QCOMPARE(f.dialogs.shown().back().message.caption, QStringLiteral("Error"));
        QCOMPARE(f.ui().status->text(), QStringLiteral("Cannot open Web URL https://mail.example.org"));

        // ForceExplorer: the browser that carries the form filler, in its own folder.
        StartedWindow g;
        const QString browser = QString::fromStdString(g.browserFolder() + "/chromium");
        QFile file(browser);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        g.setOption("ForceExplorer", 1);
        g.start();
        g.form().showEntry(QStringLiteral("Mail"));
        g.window->pressButton(button_id::OpenUrl);
        QVERIFY(g.launcher.openedUrls.empty());
        QCOMPARE(g.launcher.startedPrograms.size(), std::size_t(1));
        QCOMPARE(g.launcher.startedPrograms[0].program, browser);
        QCOMPARE(g.launcher.startedPrograms[0].arguments, QStringList{QStringLiteral("https://mail.example.org")});
        QCOMPARE(g.launcher.startedPrograms[0].workingDirectory, QString::fromStdString(g.browserFolder()));

        // When the started program fails, this path shows its own message and the window title as
        // caption, while the status line matches the desktop case.
        g.launcher.succeed = false;
        g.window->pressButton(button_id::OpenUrl);
        QCOMPARE(g.dialogs.shown().back().message.text, QStringLiteral("Error opening iexplore.exe"));
        QCOMPARE(g.dialogs.shown().back().message.caption, QStringLiteral("Kestrova Dozi"));
        QCOMPARE(g.ui().status->text(), QStringLiteral("Cannot open Web URL https://mail.example.org"));
    }

    void helpOpensTheManualBesideTheProgramElseTheWebPage()
    {
        StartedWindow f;
        CVelmoraDlg& window = f.start();
        // Without a manual in the program folder, Help opens the documentation page.
        window.runCommand(command_id::Help);
        QCOMPARE(f.launcher.openedUrls.back(), QUrl(QString::fromLatin1(CVelmoraDlg::DocumentationPage)));

        const QString manual = QString::fromStdString(f.programFolder()) + "/Kestrova.html";
        QFile file(manual);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html></html>");
        file.close();
        // Once Kestrova.html exists beside the program, the Help button (which shares the
        // command's action) opens it as a local file.
        window.pressButton(button_id::Help);
        QCOMPARE(f.launcher.openedUrls.back(), QUrl::fromLocalFile(manual));

        window.runCommand(command_id::WebPage);
        QCOMPARE(f.launcher.openedUrls.back(), QUrl(QString::fromLatin1(CVelmoraDlg::MakerWebPage)));
        // The web page command also writes a line to the repository's event log, read back from
        // its file.
        QVERIFY(MainWindowFixture::logOf(f.repository).find("] Opened TolvaneSoft Web Page.\r\n") != std::string::npos);
    }

    void theCloseBoxSendsTheWindowToTheTray()
    {
        StartedWindow f;
        // With minutes to wait before locking, the window stays unlocked in the tray.
        f.setOption("AskPassphraseTime", 5);
        CVelmoraDlg& window = f.start();
        QVERIFY(window.isVisible());
        // Closing does not exit. With no tray available (trayAvailable is false), the window is
        // minimised and counted as in the tray, the status line shows it unlocked with a warning
        // balloon, and no exit is recorded.
        window.close();
        // Without a system tray the window is minimised and the balloon goes to the status line.
        QVERIFY(window.isMinimized());
        QVERIFY(window.tray().isWindowInTray());
        QCOMPARE(f.ui().status->text(), QStringLiteral("Status: Unlocked"));
        QCOMPARE(window.tray().lastBalloon()->icon, kestrova::gui::CSystemTray::BalloonIcon::Warning);
        QCOMPARE(window.tray().iconId(), 139);
        QVERIFY(!f.exits.exited());

        // A later start of the program brings it back.
        window.onShowRequested();
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
        QVERIFY(!window.tray().isWindowInTray());
    }

    void theLogViewerAndTheAboutBoxOpenModally()
    {
        StartedWindow f;
        // HideOnEditMode in the settings starts the window with Hide Password On Edit checked,
        // both on the action and in the form.
        f.setOption("HideOnEditMode", 1);
        CVelmoraDlg& window = f.start();
        QVERIFY(f.ui().action(command_id::HidePasswordOnEdit)->isChecked());
        QVERIFY(f.form().hidePasswordOnEdit());

        for (int command : {command_id::ViewLog, command_id::About}) {
            int shownId = 0;
            QString shownText;
            // The timer is queued before runCommand. The modal dialog's event loop fires it, and
            // it records the dialog's id and text and then closes the dialog, so runCommand
            // returns. Without a modal dialog it does nothing, and the id check fails.
            QTimer::singleShot(0, [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                if (!dialog)
                    return;
                shownId = kestrova::gui::controlId(dialog);
                if (auto* text = dialog->findChild<QPlainTextEdit*>())
                    shownText = text->toPlainText();
                dialog->close();
            });
            window.runCommand(command);
            QCOMPARE(shownId, command == command_id::ViewLog ? 136 : 100);
            if (command == command_id::ViewLog)
                QVERIFY(shownText.contains(QStringLiteral("BEGIN: Kestrova is successfully starded")));
        }
    }

    void theSoftKeyboardAndThePassphraseChangeOpenOnDemand()
    {
        StartedWindow f;
        CVelmoraDlg& window = f.start();
        // The soft keyboard button opens the dialog in SoftKeyboard mode.
        window.pressButton(button_id::SoftKeyboard);
        QVERIFY(window.softKeyboard() && window.softKeyboard()->isVisible());
        QCOMPARE(window.softKeyboard()->mode(), int(kestrova::app::CSoftKeyBoardDlg::Mode::SoftKeyboard));
        // New Passphrase switches the dialog that is already open to passphrase-change mode.
        window.runCommand(command_id::NewPassphrase);
        QCOMPARE(window.softKeyboard()->mode(), int(kestrova::app::CSoftKeyBoardDlg::Mode::PassphraseChange));
        // A repository with a passphrase asks for the old one first.
        QCOMPARE(window.softKeyboard()->windowTitle(), QStringLiteral("Insert Old passphrase"));
    }
};

// Builds the QApplication and runs each private slot. The moc include supplies the Q_OBJECT code
// for a class declared in a .cpp file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
