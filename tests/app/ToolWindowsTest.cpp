// The tool windows as the main window runs them: generator, strength calculator, finder and the
// expired list, with the repository they look into.
#include "MainWindowFixture.h"

#include "app/EntryForm.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowUi.h"
#include "controls/CColorEdit.h"
#include "controls/CSerializedTreeCtrl.h"
#include "tools/gui/CExpiredListDlg.h"
#include "tools/gui/CFinderDlg.h"
#include "tools/gui/ListAppDlg.h"
#include "settings/gui/COptionsEncryption.h"
#include "settings/gui/COptionsPropSheet.h"
#include "settings/gui/COptionsSecurity.h"
#include "settings/CIni.h"
#include "repository/FileIO.h"
#include "repository/XChaChaForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace main_window_test;
namespace command_id = kestrova::app::command_id;

namespace {

// Mail is the only entry with a value in its fifth detail field, and the expired-list test expects
// exactly one result. It is also the single favourite handed to makeRepository below, and its URL
// is the only one filled in.
const TestEntry Mail{"Mail", {"ann", "pw1", "", "https://mail.example.org", "01/01/2020 10:00:00", ""}, "Email", 3};
// Bank holds only a username and password. Its password pw2 is what the strength calculator must
// receive, and Bank is the name the finder and delete tests look for.
const TestEntry Bank{"Bank", {"bob", "pw2", "", "", "", ""}, "Remote Banking", 51};

// Each test builds its own ToolWindows, so every test starts from its own repository path and its
// own window; nothing set in one test is seen by another.
struct ToolWindows : MainWindowFixture {
    // Family.kvf, opened with "secret", holds both entries with Mail as favourite. A test may
    // replace this path before calling start(), as the encryption test does to write the file with
    // another cipher.
    std::string repository = makeRepository("Family.kvf", "secret", {Mail, Bank}, {"Mail"});

    CVelmoraDlg& start()
    {
        // qFatal ends the whole run if the login fails, since every later check would use the
        // window.
        if (!startWith(repository, "secret"))
            qFatal("the window did not start");
        return *window;
    }

    // Searches the finder for `text` and returns its result count line.
    QString findCount(const QString& text)
    {
        // The finder is reached through the window each time, so after another repository is
        // opened the same helper searches whatever the window now holds.
        auto* finder = window->finder();
        kestrova::gui::findControl<QLineEdit>(finder, 1154)->setText(text);
        // The count label is read straight after the press, so the search must finish inside the
        // button's handler for the returned text to be current.
        pressButton(finder, 1152);
        return kestrova::gui::findControl<QLabel>(finder, 1155)->text();
    }
};

}  // namespace

class ToolWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void theToolWindowsWaitHiddenAndOpenOnTheirCommands()
    {
        ToolWindows f;
        CVelmoraDlg& window = f.start();
        // The pointer is tested before isVisible, so a missing tool window fails the check instead
        // of crashing.
        QVERIFY(window.generator() && !window.generator()->isVisible());
        QVERIFY(window.strengthCalculator() && !window.strengthCalculator()->isVisible());
        QVERIFY(window.finder() && !window.finder()->isVisible());

        window.pressButton(kestrova::app::button_id::Generator);
        QVERIFY(window.generator()->isVisible());
        window.pressButton(kestrova::app::button_id::Find);
        QVERIFY(window.finder()->isVisible());
        // The strength of the shown entry's password, though the form shows the mask.
        window.form().showEntry(QStringLiteral("Bank"));
        // The calculator is fed from the shown entry itself, so it gets pw2 and not the masked
        // text in the password field.
        window.runCommand(command_id::PasswordStrength);
        QVERIFY(window.strengthCalculator()->isVisible());
        QCOMPARE(window.strengthCalculator()->storedPassword(), std::string("pw2"));

        // Locking hides them with the repository they could show.
        window.runCommand(command_id::Lock);
        QVERIFY(!window.generator()->isVisible());
        QVERIFY(!window.strengthCalculator()->isVisible());
        QVERIFY(!window.finder()->isVisible());
    }

    void theGeneratorsCopyFillsTheEditedEntryAndTheClipboard()
    {
        ToolWindows f;
        CVelmoraDlg& window = f.start();
        // Outside edit mode the copy still reaches the clipboard; only the form is left alone,
        // with a warning recorded by the fixture's dialog log.
        window.copyGeneratedPassword("Gen3rated");
        QCOMPARE(f.dialogs.shown().back().message.text, QStringLiteral("Sorry, You aren't in Edit Mode. Check \"Edit\"."));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Gen3rated"));

        window.runCommand(command_id::NewApplication);
        // After NewApplication the same call fills the form's password instead of warning.
        window.copyGeneratedPassword("Other1");
        QCOMPARE(window.form().currentPassword(), QStringLiteral("Other1"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Other1"));
        // Marked for clipboard managers as a password, yet ordinary text that may be pasted again.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")),
                 QByteArray("secret"));
        // Read again after the mime data, to show that asking for the hint leaves the plain text
        // in place.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Other1"));
    }

    void theFinderSearchesTheOpenRepositoryAndShowsTheChosenEntry()
    {
        ToolWindows f;
        // Made before start() so the file exists when Open asks for it; it holds only Jira and
        // opens with "work".
        const std::string work = f.makeRepository("Work.kvf", "work", {{"Jira", {"dev", "pw9", "", "", "", ""}, "", 2}});
        CVelmoraDlg& window = f.start();
        QCOMPARE(f.findCount(QStringLiteral("Bank")), QStringLiteral("Results : 1"));
        // showApplication loads the entry without switching the form into edit mode.
        window.showApplication("Bank");
        QCOMPARE(window.ui().name->text(), QStringLiteral("Bank"));
        QVERIFY(!window.ui().editCheck->isChecked());
        // An unknown name leaves the form on the entry it already showed.
        window.showApplication("Nobody");
        QCOMPARE(window.ui().name->text(), QStringLiteral("Bank"));

        // Another repository opened: the finder looks into it, not into the old one.
        f.files.queuePath(work);
        f.answerLogin("work");
        window.runCommand(command_id::Open);
        QCOMPARE(f.findCount(QStringLiteral("Bank")), QStringLiteral("Results : 0"));
        QCOMPARE(f.findCount(QStringLiteral("Jira")), QStringLiteral("Results : 1"));
    }

    void theExpiredListOpensModallyOverTheRepository()
    {
        ToolWindows f;
        CVelmoraDlg& window = f.start();
        QString count;
        // The zero-delay timer fires inside the modal dialog's own event loop, since runCommand
        // does not return until the dialog closes. If no such dialog is active the lambda returns
        // and count stays empty, so the comparison fails.
        QTimer::singleShot(0, [&count] {
            auto* dialog = qobject_cast<kestrova::gui::CExpiredListDlg*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            count = kestrova::gui::findControl<QLabel>(dialog, 1166)->text();
            // Closing ends the modal loop and lets runCommand return to the check.
            dialog->close();
        });
        window.runCommand(command_id::ExpiredPasswords);
        QCOMPARE(count, QStringLiteral("Results : 1"));
    }

    void theRepositoryEditorWorksOnTheWindowsTreeAndRepository()
    {
        ToolWindows f;
        CVelmoraDlg& window = f.start();
        window.pressButton(kestrova::app::button_id::EditRepository);
        kestrova::gui::ListAppDlg* editor = window.repositoryEditor();
        QVERIFY(editor && editor->isVisible());
        // The editor takes its favourites from the repository, here the single Mail given to
        // makeRepository.
        QCOMPARE(editor->favouriteNames(), std::vector<std::string>{"Mail"});
        // Both trees serialise to the same text, so the editor starts from the window's tree.
        QCOMPARE(editor->tree().writeTreeText(), window.ui().tree->writeTreeText());

        // A new entry saved in the window appears in the editor's tree.
        window.runCommand(command_id::NewApplication);
        window.ui().name->setText(QStringLiteral("Shop"));
        window.ui().username->setText(QStringLiteral("carl"));
        window.runCommand(command_id::Save);
        QVERIFY(editor->tree().findApplicationIndex(QStringLiteral("Shop")).isValid());

        // The editor's Delete Application runs the window's delete, question included.
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        window.deleteApplicationNamed("Bank");
        QCOMPARE(f.dialogs.shown().back().message.text, QStringLiteral("Do you really want to delete 'Bank' application?"));
        // Reads the file on disk, not the window's copy; load and records must both succeed before
        // hasApplication means anything.
        PasswordMap stored(f.repository, Cipher::TripleDes);
        QVERIFY(stored.load("secret").records("secret"));
        QVERIFY(!stored.hasApplication("Bank"));
        QVERIFY(!editor->tree().findApplicationIndex(QStringLiteral("Bank")).isValid());
        // A name the table does not hold deletes nothing, not even the entry the form shows.
        f.dialogs.clear();
        window.deleteApplicationNamed("Ghost");
        QVERIFY(f.dialogs.shown().empty());
        QVERIFY(stored.load("secret").records("secret") && stored.hasApplication("Mail"));

        // Save Changes hands the editor's tree to the window and saves it.
        editor->tree().clearTree();
        // Mail, indented one tab under Work, keeps image 3 from its TestEntry; each line ends in
        // CRLF.
        editor->tree().readTreeText("Work<_IMAGE/>32<_TREE_TYPE/>1\r\n\tMail<_IMAGE/>3<_TREE_TYPE/>2\r\n");
        editor->saveChanges();
        QCOMPARE(window.ui().tree->writeTreeText(), editor->tree().writeTreeText());
        QVERIFY(stored.load("secret").records("secret"));
        // Reloaded from disk, so this shows the saved file carries the new Work node.
        QVERIFY(stored.treeText().find("Work<_IMAGE/>32") != std::string::npos);
    }

    // Left open while another repository is opened, the editor shows that repository's
    // favourites and one the window adds meanwhile; Save Changes writes them, not the others.
    void theRepositoryEditorKeepsTheOpenRepositorysFavourites()
    {
        ToolWindows f;
        const std::string work = f.makeRepository(
            "Work.kvf", "work", {{"Jira", {"dev", "pw9", "", "", "", ""}, "", 2}, {"Wiki", {"dev", "pw8", "", "", "", ""}, "", 4}},
            {"Wiki", "Jira"});
        CVelmoraDlg& window = f.start();
        window.pressButton(kestrova::app::button_id::EditRepository);
        kestrova::gui::ListAppDlg* editor = window.repositoryEditor();
        QCOMPARE(editor->favouriteNames(), std::vector<std::string>{"Mail"});

        f.files.queuePath(work);
        f.answerLogin("work");
        window.runCommand(command_id::Open);
        // filePath shows that Open really switched the window to Work.kvf while the editor stayed
        // open.
        QCOMPARE(window.repository()->filePath(), work);
        QVERIFY(editor->isVisible());
        // The editor now shows Work's favourites in their stored order, not Family's Mail.
        QCOMPARE(editor->favouriteNames(), (std::vector<std::string>{"Wiki", "Jira"}));

        window.runCommand(command_id::NewApplication);
        window.ui().name->setText(QStringLiteral("Shop"));
        window.ui().username->setText(QStringLiteral("carl"));
        window.runCommand(command_id::Save);
        // Saving Shop appends it after the existing favourites, in the repository and in the open
        // editor alike.
        const std::vector<std::string> favourites{"Wiki", "Jira", "Shop"};
        QCOMPARE(window.repository()->favourites(), favourites);
        QCOMPARE(editor->favouriteNames(), favourites);

        editor->saveChanges();
        // Opened with Work's password, so this reads the file the editor saved to, not Family.kvf.
        PasswordMap stored(work, Cipher::TripleDes);
        QVERIFY(stored.load("work").records("work"));
        QCOMPARE(stored.favourites(), favourites);
    }

    void optionsAcceptedAreSavedAndCarriedOut()
    {
        ToolWindows f;
        CVelmoraDlg& window = f.start();
        bool sheetShown = false;
        // Runs inside the sheet's modal loop; sheetShown records that the sheet actually appeared.
        QTimer::singleShot(0, [&sheetShown] {
            auto* sheet = qobject_cast<kestrova::gui::COptionsPropSheet*>(QApplication::activeModalWidget());
            if (!sheet)
                return;
            sheetShown = true;
            // "Hide Usernames and Passwords in Edit Mode" on the Security page, then OK.
            sheet->security().hideOnEditMode = true;
            // Button 1 is the sheet's OK, which both saves the options and applies them to the
            // window.
            MainWindowFixture::pressButton(sheet, 1);
        });
        window.pressButton(kestrova::app::button_id::Options);
        QVERIFY(sheetShown);
        QCOMPARE(window.ui().status->text(), QStringLiteral("Options saved."));
        QVERIFY(window.ui().action(command_id::HidePasswordOnEdit)->isChecked());
        // The option is also written to the program folder's ini as "1".
        QCOMPARE(kestrova::CIni(f.programFolder() + "/kestrovaplus.ini").GetString("HideOnEditMode"), std::string("1"));

        // Cancel changes nothing.
        QTimer::singleShot(0, [] {
            if (QWidget* sheet = QApplication::activeModalWidget())
                MainWindowFixture::pressButton(sheet, 2);
        });
        // Status and dialog log are cleared first, so an empty status afterwards shows that Cancel
        // produced no "Options saved." message.
        f.dialogs.clear();
        window.ui().setStatus(QString());
        window.runCommand(command_id::Options);
        QVERIFY(window.ui().status->text().isEmpty());
    }

    void theEncryptionChoiceTakesEffectAtTheNextSave_data()
    {
        // Each row gives the stored encryption type to start from and the radio button that
        // selects it again.
        QTest::addColumn<int>("older");
        QTest::addColumn<int>("olderRadio");
        QTest::newRow("TripleDES") << 0 << 1017;
        QTest::newRow("AES") << 1 << 1018;
    }

    // From an older form to the sealed one and back, through the Options sheet of the window and
    // its Save command.
    void theEncryptionChoiceTakesEffectAtTheNextSave()
    {
        QFETCH(int, older);
        QFETCH(int, olderRadio);
        // Turns the stored number into the Cipher used to write and read the repository.
        const Cipher olderCipher = kestrova::cipherFromStored(older);
        ToolWindows f;
        f.setOption("EncryptionType", older);
        // Both the option and the file are set to the older cipher before start(), so the window
        // opens with matching settings.
        f.repository = f.makeRepository("Family.kvf", "secret", {Mail, Bank}, {"Mail"}, olderCipher);
        CVelmoraDlg& window = f.start();

        // Queues a handler that activates the encryption page, clicks the given radio and presses
        // OK, then opens the sheet that the handler works on.
        const auto choose = [&window](int radio) {
            QTimer::singleShot(0, [radio] {
                auto* sheet = qobject_cast<kestrova::gui::COptionsPropSheet*>(QApplication::activeModalWidget());
                if (!sheet)
                    return;
                const int page = sheet->pageIndex(&sheet->encryption());
                // The page is activated before the radio is looked up on it.
                sheet->setActivePage(page);
                kestrova::gui::findControl<QAbstractButton>(sheet->page(page), radio)->click();
                MainWindowFixture::pressButton(sheet, 1);
            });
            window.pressButton(kestrova::app::button_id::Options);
        };
        // Edit is clicked only when unchecked, because a click toggles it. The cipher choice
        // reaches the file only through this Save.
        const auto saveNewPassword = [&](const QString& password) {
            window.form().showEntry(QStringLiteral("Mail"));
            if (!window.ui().editCheck->isChecked())
                window.ui().editCheck->click();
            window.ui().password->setText(password);
            window.runCommand(command_id::Save);
        };
        // Reads the whole repository file and asks XChaChaForm whether it recognises the content.
        const auto isSealed = [&f] { return kestrova::XChaChaForm::recognises(kestrova::readWholeFile(f.repository).value_or("")); };

        choose(1019);
        // The status joins the cipher message and the save message with no space between them.
        QCOMPARE(window.ui().status->text(), QStringLiteral("Encryption type is changed.Options saved."));
        saveNewPassword(QStringLiteral("sealed"));
        QVERIFY(isSealed());
        // A PasswordMap built for the older cipher still loads the sealed file and returns the new
        // password.
        PasswordMap sealed(f.repository, olderCipher);
        QVERIFY(sealed.load("secret").records("secret"));
        QCOMPARE(sealed.getApplication("Mail").password, std::string("sealed"));
        f.dialogs.clear();
        // The info message must end with the algorithm line for the sealed form.
        window.runCommand(command_id::RepositoryInfo);
        QVERIFY(f.dialogs.shown().back().message.text.endsWith(
            QStringLiteral("Encryption Algorithm: XChaCha20-Poly1305 with Argon2id (recommended)")));

        // Choosing the row's older radio and saving again writes a file XChaChaForm no longer
        // recognises.
        choose(olderRadio);
        saveNewPassword(QStringLiteral("older again"));
        QVERIFY(!isSealed());
        PasswordMap reread(f.repository, olderCipher);
        QVERIFY(reread.load("secret").records("secret"));
        QCOMPARE(reread.getApplication("Mail").password, std::string("older again"));
    }

    void thePassKeyGenerationOpensModally()
    {
        ToolWindows f;
        CVelmoraDlg& window = f.start();
        int shownId = 0;
        // shownId stays 0 if no modal widget appears, so the comparison fails.
        QTimer::singleShot(0, [&shownId] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                shownId = kestrova::gui::controlId(dialog);
                dialog->close();
            }
        });
        window.pressButton(kestrova::app::button_id::GeneratePassKey);
        QCOMPARE(shownId, 176);
    }
};

// Creates the application object and runs every private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ToolWindowsTest)
#include "ToolWindowsTest.moc"
