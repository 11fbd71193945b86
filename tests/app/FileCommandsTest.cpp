// The repository file commands of the main window: saving the shown entry with the repository,
// deleting an application, a new repository, opening another one, Save As, import and export.
// Every check reads the repository file back with the core.
#include "MainWindowFixture.h"

#include "app/CExportDlg.h"
#include "app/EntryForm.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowUi.h"
#include "controls/CColorEdit.h"
#include "controls/CComboBoxBold.h"
#include "controls/CSerializedTreeCtrl.h"
#include "repository/GroupTree.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimeEdit>

#include <fstream>
#include <sstream>

using namespace main_window_test;
namespace command_id = kestrova::app::command_id;
using kestrova::MessageIcon;
using kestrova::app::ProcessExitRequested;

namespace {

// Each TestEntry holds the application name, six values (username, password, note, URL, expiry,
// extra field), the tree group and the image number that appears in the tree text, as in
// "Mail<_IMAGE/>3". Bank's empty note, URL and expiry show up as empty CSV columns in the export
// test.
const TestEntry Mail{"Mail", {"ann", "pw1", "a note", "https://mail.example.org", "", "extra1"}, "Email", 3};
const TestEntry Bank{"Bank", {"bob", "pw2", "", "", "", "1234"}, "Remote Banking", 51};

// Reads the whole file in binary mode, so "\r\n" line ends survive and byte-for-byte comparisons
// of the repository or an export stay exact.
std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Fixture for a single test. The constructor writes Family.kvf with passphrase "secret" before any
// window exists, so start() and reload() both work on that path. By default it holds Mail and
// Bank, both listed as favourites.
struct FileCommands : MainWindowFixture {
    std::string repository;

    explicit FileCommands(std::vector<TestEntry> entries = {Mail, Bank}, std::vector<std::string> favourites = {"Mail", "Bank"})
    {
        // makeRepository returns the full path of the written file. Tests that need another cipher
        // replace this member afterwards.
        repository = makeRepository("Family.kvf", "secret", entries, favourites);
    }

    // Starts the window on the fixture's repository and aborts the run with qFatal if it does not
    // load. It also aborts if the login dialog still holds the typed passphrase after a successful
    // start.
    CVelmoraDlg& start()
    {
        if (!startWith(repository, "secret"))
            qFatal("the window did not start");
        if (!window->loginDialog()->passphrase().empty())
            qFatal("the start-up login kept the passphrase");
        return *window;
    }

    kestrova::app::MainWindowUi& ui() { return window->ui(); }

    // The repository file as it is now.
    PasswordMap reload(const std::string& path = "", const std::string& passphrase = "secret",
                       Cipher cipher = Cipher::TripleDes)
    {
        // A separate PasswordMap reads the file from disk, so checks see what the window actually
        // wrote and not its in-memory copy. An empty path means the fixture's own repository. Both
        // load and records must succeed with the passphrase, or the run aborts.
        PasswordMap stored(path.empty() ? repository : path, cipher);
        if (!stored.load(passphrase).records(passphrase))
            qFatal("the repository does not open");
        return stored;
    }

    // "New Application", then the form filled as a user types it.
    void typeNewEntry(const QString& name, const QString& username, const QString& password, const QString& note = {})
    {
        // NewApplication comes first so the fields below are typed into a blank form for a new
        // entry, not into the one shown.
        window->runCommand(command_id::NewApplication);
        ui().name->setText(name);
        ui().username->setText(username);
        ui().password->setText(password);
        ui().note->setPlainText(note);
    }

    // Lists every item of the favourites combo, including the leading "New Application" item. That
    // is why 20 favourites give a count of 21.
    QStringList favouritesBox()
    {
        QStringList items;
        for (int index = 0; index < ui().favourites->count(); ++index)
            items << ui().favourites->itemText(index);
        return items;
    }

    // Returns an empty string when no dialog was shown. Otherwise it returns the text of the most
    // recent one.
    QString lastMessage() const { return dialogs.shown().empty() ? QString() : dialogs.shown().back().message.text; }
};

}  // namespace

class FileCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // A fresh name is saved straight away with no question. The entry is appended to the
    // favourites, gets a tree node of type 2, and the form is cleared and marked unmodified.
    void aNewEntryIsSavedWithItsExpiryFavouriteAndTreeNode()
    {
        FileCommands f;
        CVelmoraDlg& window = f.start();
        f.typeNewEntry(QStringLiteral("Shop"), QStringLiteral("carl"), QStringLiteral("pw3"), QStringLiteral("two\nlines"));
        f.ui().url->setText(QStringLiteral("https://shop.example"));
        // The expiry check is clicked before the date and time are set. The saved expiry is the
        // date and time together, day first: 4 March 2031 at 05:06:07 becomes "04/03/2031
        // 05:06:07".
        f.ui().expiresCheck->click();
        f.ui().expiryDate->setDate(QDate(2031, 3, 4));
        f.ui().expiryTime->setTime(QTime(5, 6, 7));
        QVERIFY(window.form().isModified());
        window.runCommand(command_id::Save);

        const PasswordMap stored = f.reload();
        QCOMPARE(stored.getApplication("Shop"),
                 (ApplicationValues{"carl", "pw3", "two\nlines", "https://shop.example", "04/03/2031 05:06:07", ""}));
        QCOMPARE(stored.favourites(), (std::vector<std::string>{"Mail", "Bank", "Shop"}));
        // Shop gets image 2 and tree type 2 in the stored tree text. Type 1 belongs to group nodes
        // such as "Email" in the damaged-tree test.
        QVERIFY(stored.treeText().find("Shop<_IMAGE/>2<_TREE_TYPE/>2\r\n") != std::string::npos);
        QCOMPARE(f.favouritesBox().last(), QStringLiteral("Shop"));
        QVERIFY(!window.form().isModified());
        QVERIFY(f.ui().name->text().isEmpty());
        QVERIFY(f.logOf(f.repository).find("Repository Saved.") != std::string::npos);
        QVERIFY(f.dialogs.shown().empty());
    }

    // Each row says whether Mail is retyped through New Application, which answer the overwrite
    // warning receives, and which password must end up on disk. The edited-entry row never asks,
    // so its answer of -1 is never queued.
    void anExistingNameIsOverwrittenOnlyAfterAYes_data()
    {
        QTest::addColumn<bool>("fromNewApplication");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("savedPassword");
        QTest::newRow("new entry, no") << true << int(DialogAnswer::No) << QStringLiteral("pw1");
        QTest::newRow("new entry, yes") << true << int(DialogAnswer::Yes) << QStringLiteral("changed");
        QTest::newRow("shown entry edited") << false << -1 << QStringLiteral("changed");
    }

    void anExistingNameIsOverwrittenOnlyAfterAYes()
    {
        QFETCH(bool, fromNewApplication);
        QFETCH(int, answer);
        QFETCH(QString, savedPassword);
        FileCommands f;
        CVelmoraDlg& window = f.start();
        if (fromNewApplication) {
            f.typeNewEntry(QStringLiteral("Mail"), QStringLiteral("ann"), QStringLiteral("changed"));
            // The queued answer is consumed by the overwrite warning that Save raises for the
            // existing name.
            f.dialogs.queueAnswer(DialogAnswer(answer));
        } else {
            window.form().showEntry(QStringLiteral("Mail"));
            // The shown entry is editable only after editCheck is clicked. Saving it under its own
            // name asks no question, which is why this row expects zero dialogs.
            f.ui().editCheck->click();
            f.ui().password->setText(QStringLiteral("changed"));
        }
        window.runCommand(command_id::Save);

        QCOMPARE(QString::fromStdString(f.reload().getApplication("Mail").password), savedPassword);
        QCOMPARE(f.dialogs.shown().size(), std::size_t(fromNewApplication ? 1 : 0));
        if (fromNewApplication) {
            QCOMPARE(f.dialogs.shown()[0].message.text,
                     QStringLiteral("An Application Name (ID) \"Mail\" already exists.\nDo you want really overwrite \"Mail\"?"));
            QCOMPARE(f.dialogs.shown()[0].message.icon, MessageIcon::Warning);
        }
        // Whatever the answer, the count stays at 2: an overwrite replaces Mail and never adds a
        // second record.
        QCOMPARE(f.reload().entryCount(), 2);
    }

    void entriesThatCannotBeSavedAreRefused()
    {
        // Values without a name; a form that is not modified saves nothing either.
        FileCommands f;
        CVelmoraDlg& window = f.start();
        const std::string before = readText(f.repository);
        // A username is typed so the form counts as modified even though the name is empty. This
        // lets the check at 173 show that a refused save keeps the user's input pending.
        f.typeNewEntry(QString(), QStringLiteral("who"), QString());
        window.runCommand(command_id::Save);
        QCOMPARE(f.lastMessage(), QStringLiteral("Enter at least the Application name"));
        QCOMPARE(f.dialogs.shown().back().message.caption, QStringLiteral("Error"));
        QVERIFY(f.logOf(f.repository).find("ERROR: Application name is empty.") != std::string::npos);
        QVERIFY(window.form().isModified());

        f.dialogs.clear();
        // Marking the form unmodified stands in for an untouched form. Save must then show nothing
        // and write nothing, which the byte comparison with `before` proves.
        window.form().setModified(false);
        window.runCommand(command_id::Save);
        QVERIFY(f.dialogs.shown().empty());
        QCOMPARE(readText(f.repository), before);
    }

    // Twenty favourites fill the box to 21 items. A 21st name is still saved as an entry, but it
    // is added neither to the stored favourites nor to the box.
    void aFullFavouritesBoxTakesNoMoreNames()
    {
        std::vector<TestEntry> entries;
        std::vector<std::string> favourites;
        for (int i = 0; i < 20; ++i) {
            entries.push_back({"App" + std::to_string(i), {"u", "p", "", "", "", ""}, "", 2});
            favourites.push_back("App" + std::to_string(i));
        }
        FileCommands f(entries, favourites);
        CVelmoraDlg& window = f.start();
        QCOMPARE(f.ui().favourites->count(), 21);
        f.typeNewEntry(QStringLiteral("TwentyFirst"), QStringLiteral("u"), QStringLiteral("p"));
        window.runCommand(command_id::Save);
        const PasswordMap stored = f.reload();
        QVERIFY(stored.hasApplication("TwentyFirst"));
        QCOMPARE(stored.favourites(), favourites);
        QCOMPARE(f.ui().favourites->count(), 21);
    }

    // With 25 favourites on disk the box shows only "New Application" plus the first 20. After
    // App3 is deleted, the file keeps App0–App24 minus App3 (24 names). The box refills to
    // App0–App2 and App4–App20, so it holds 21 items again with App20 last.
    void favouritesBeyondTheBoxSurviveADelete()
    {
        // A file may hold more favourites than the box shows; they belong to the repository.
        std::vector<TestEntry> entries;
        std::vector<std::string> favourites;
        for (int i = 0; i < 25; ++i) {
            entries.push_back({"App" + std::to_string(i), {"u", "p", "", "", "", ""}, "", 2});
            favourites.push_back("App" + std::to_string(i));
        }
        FileCommands f(entries, favourites);
        CVelmoraDlg& window = f.start();
        QCOMPARE(f.ui().favourites->count(), 21);
        window.form().showEntry(QStringLiteral("App3"));
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        window.runCommand(command_id::DeleteApplication);
        // std::erase removes every element equal to "App3", matching what the deletion should
        // leave on disk.
        std::erase(favourites, "App3");
        QCOMPARE(f.reload().favourites(), favourites);
        QCOMPARE(f.favouritesBox().size(), 21);
        QCOMPARE(f.favouritesBox().last(), QStringLiteral("App20"));
    }

    // The third tree line has no "<_IMAGE/>" field. Reading stops there, so Mail before it is
    // restored but Bank after it is lost, although Bank's own line is valid. The error dialog
    // appears exactly once.
    void aDamagedTreeIsReportedOnceAndSavedAsFarAsItReads()
    {
        FileCommands f;
        {
            // The damaged tree is written through a separate PasswordMap inside its own block,
            // finishing before the window loads the file.
            PasswordMap damaged = f.reload();
            damaged.setTreeText("Email<_IMAGE/>32<_TREE_TYPE/>1\r\n\tMail<_IMAGE/>3<_TREE_TYPE/>2\r\nno image field\r\n"
                                "Bank<_IMAGE/>51<_TREE_TYPE/>2\r\n");
            QVERIFY(damaged.save());
        }
        CVelmoraDlg& window = f.start();
        int reports = 0;
        for (const auto& shown : f.dialogs.shown())
            reports += shown.message.text == QStringLiteral("Tree Serialize error, Image field not found");
        QCOMPARE(reports, 1);
        QVERIFY(f.ui().tree->findApplicationIndex(QStringLiteral("Mail")).isValid());
        QVERIFY(!f.ui().tree->findIndex(QStringLiteral("Bank")).isValid());

        QVERIFY(window.saveRepositoryWithPassphrase("secret", false));
        // A save writes only the part of the tree that was read, so Bank's node disappears from
        // the file for good.
        QCOMPARE(f.reload().treeText(), std::string("Email<_IMAGE/>32<_TREE_TYPE/>1\r\n\tMail<_IMAGE/>3<_TREE_TYPE/>2\r\n"));
    }

    void aNewRepositoryIsSavedWhereTheUserSaysAndMayBecomeTheDefault()
    {
        FileCommands f;
        // makeWindow plus initialise, instead of start(), leaves the window without a repository
        // path. The first Save then has to ask where to write.
        f.makeWindow();  // no default repository: the start offers an empty one
        QVERIFY(f.window->initialise());
        CVelmoraDlg& window = *f.window;
        // Sets the passphrase for the unnamed repository, which reload(target, "fresh") uses
        // later.
        QVERIFY(window.saveWithPassphrase("fresh"));
        f.typeNewEntry(QStringLiteral("Shop"), QStringLiteral("carl"), QStringLiteral("pw3"));
        const std::string target = f.path("Fresh.kvf");
        // Answers are queued in the order the window asks for them: the file chooser's path first,
        // then Yes to "becomes the default repository?".
        f.files.queuePath(target);
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        window.runCommand(command_id::Save);

        QCOMPARE(f.dialogs.shown().at(0).message.text,
                 QStringLiteral("Do you want that ") + QString::fromStdString(target) +
                     QStringLiteral(" becomes the default repository?"));
        QCOMPARE(f.files.requests().at(0).filter, QStringLiteral("Kestrova Files (*.kvf)|*.kvf||"));
        QCOMPARE(f.reload(target, "fresh").getApplication("Shop").password, std::string("pw3"));
        // A Yes stores the new path under FilePath in kestrovaplus.ini in the program folder.
        QCOMPARE(kestrova::CIni(f.programFolder() + "/kestrovaplus.ini").GetString("FilePath"), target);
        QVERIFY(f.logOf(target).find("Repository Saved.") != std::string::npos);
        QCOMPARE(f.ui().path->text(), QString::fromStdString(target));
    }

    // NewRepository asks first, and Cancel leaves the open repository in place. After Yes, the
    // window holds an unnamed, empty repository with no passphrase, with edit mode on and the soft
    // keyboard opened in passphrase-change mode to set one.
    void newRepositoryStartsEmptyAndAsksForItsPassphrase()
    {
        FileCommands f;
        CVelmoraDlg& window = f.start();
        f.dialogs.queueAnswer(DialogAnswer::Cancel);
        window.runCommand(command_id::NewRepository);
        QCOMPARE(window.repository()->filePath(), f.repository);

        f.dialogs.queueAnswer(DialogAnswer::Yes);
        window.runCommand(command_id::NewRepository);
        QVERIFY(window.repository()->filePath().empty());
        QCOMPARE(window.repository()->entryCount(), 0);
        QCOMPARE(window.repositoryPassphrase(), std::string());
        // Only the fixed "New Application" item is left, since a new repository has no favourites.
        QCOMPARE(f.favouritesBox(), QStringList{QStringLiteral("New Application")});
        QCOMPARE(f.ui().status->text(), QStringLiteral("New Repository created."));
        QVERIFY(f.ui().editCheck->isChecked());
        QVERIFY(window.softKeyboard() && window.softKeyboard()->isVisible());
        QCOMPARE(window.softKeyboard()->mode(), int(kestrova::app::CSoftKeyBoardDlg::Mode::PassphraseChange));
        // The default groups of a new repository fill the tree.
        const std::string tree = f.ui().tree->writeTreeText();
        QVERIFY(tree.find("Internet<_IMAGE/>") != std::string::npos);
        // The old repository file is untouched.
        QCOMPARE(f.reload().entryCount(), 2);
    }

    void deletingAnApplicationRemovesItEverywhere()
    {
        // Mail is listed twice among the favourites, so the test can show that a delete removes
        // every occurrence, leaving {"Bank"}.
        FileCommands f({Mail, Bank}, {"Mail", "Bank", "Mail"});
        CVelmoraDlg& window = f.start();
        window.form().showEntry(QStringLiteral("Mail"));
        // No keeps Mail in the file. The warning's caption and text are checked right after.
        f.dialogs.queueAnswer(DialogAnswer::No);
        window.runCommand(command_id::DeleteApplication);
        QVERIFY(f.reload().hasApplication("Mail"));
        QCOMPARE(f.dialogs.shown().back().message.caption, QStringLiteral("Warning"));
        QCOMPARE(f.lastMessage(), QStringLiteral("Do you really want to delete 'Mail' application?"));

        f.dialogs.queueAnswer(DialogAnswer::Yes);
        // Yes deletes the entry and saves at once: its record, its favourites and its tree node
        // all leave the file, and the status line reports both steps.
        window.runCommand(command_id::DeleteApplication);
        const PasswordMap stored = f.reload();
        QVERIFY(!stored.hasApplication("Mail"));
        QCOMPARE(stored.favourites(), std::vector<std::string>{"Bank"});
        QVERIFY(stored.treeText().find("Mail") == std::string::npos);
        QCOMPARE(f.favouritesBox(), (QStringList{QStringLiteral("New Application"), QStringLiteral("Bank")}));
        QCOMPARE(f.ui().status->text(), QStringLiteral("Application deleted. Repository Saved."));
        QVERIFY(f.logOf(f.repository).find("Application Mail deleted") != std::string::npos);

        // Nothing named: nothing asked.
        f.dialogs.clear();
        // After the delete no name is shown. This call gives a single "Application name is empty."
        // message and no confirmation question.
        window.runCommand(command_id::DeleteApplication);
        QCOMPARE(f.lastMessage(), QStringLiteral("Application name is empty."));
        QCOMPARE(f.dialogs.shown().size(), std::size_t(1));
    }

    void openingAnotherRepositoryLoadsItAfterItsLogin()
    {
        FileCommands f;
        // A second repository with a different passphrase ("work") and a single entry, Jira, to
        // tell its contents apart from Family.kvf.
        const std::string work = f.makeRepository("Work.kvf", "work", {{"Jira", {"dev", "pw9", "", "", "", ""}, "", 2}}, {"Jira"});
        CVelmoraDlg& window = f.start();

        // Choosing the file that is already open is refused with a message, and the login dialog
        // is never reached.
        f.files.queuePath(f.repository);
        window.runCommand(command_id::Open);
        QCOMPARE(f.lastMessage(), QStringLiteral("File already opened"));

        f.files.queuePath(work);
        // answerLogin supplies "work" to the login dialog that Open shows for the chosen file.
        f.answerLogin("work");
        window.runCommand(command_id::Open);
        QCOMPARE(window.repository()->filePath(), work);
        QVERIFY(window.repository()->hasApplication("Jira"));
        QCOMPARE(window.repositoryPassphrase(), std::string("work"));
        // The login dialog lives on; what was typed into it does not.
        QVERIFY(window.loginDialog()->passphrase().empty());
        // Favourites and tree are rebuilt from Work.kvf alone: Jira appears, and Mail from the
        // previous repository is gone.
        QCOMPARE(f.favouritesBox(), (QStringList{QStringLiteral("New Application"), QStringLiteral("Jira")}));
        QVERIFY(f.ui().tree->findApplicationIndex(QStringLiteral("Jira")).isValid());
        QVERIFY(!f.ui().tree->findApplicationIndex(QStringLiteral("Mail")).isValid());
        QCOMPARE(f.lastMessage(), QStringLiteral("File ") + QString::fromStdString(work) + QStringLiteral(" successfully loaded"));
        QVERIFY(f.logOf(work).find("LOAD: new file loaded " + work) != std::string::npos);
        // Open's filter also offers "All Files", unlike the filter that Save uses for a new
        // repository.
        QCOMPARE(f.files.requests().back().filter, QStringLiteral("Kestrova Files (*.kvf)|*.kvf|All Files (*.*)|*.*||"));
    }

    void aWrongPassphraseForAnotherRepositoryEndsTheProgram_data()
    {
        // cipher is the stored number passed to kestrova::cipherFromStored; exitCode is the one
        // code the window must request.
        QTest::addColumn<int>("cipher");
        QTest::addColumn<int>("exitCode");
        // AES gives unreadable bytes; TripleDES and the sealed form fail their integrity check
        // while loading. All tell the mismatch before the end.
        QTest::newRow("AES") << 1 << -2;
        QTest::newRow("TripleDES") << 0 << -1;
        QTest::newRow("XChaCha") << 2 << -1;
    }

    void aWrongPassphraseForAnotherRepositoryEndsTheProgram()
    {
        QFETCH(int, cipher);
        QFETCH(int, exitCode);
        FileCommands f;
        // Both repositories and the EncryptionType option use the same cipher, so the only
        // mismatch is the passphrase "guess".
        f.repository = f.makeRepository("Family.kvf", "secret", {Mail}, {}, kestrova::cipherFromStored(cipher));
        const std::string work = f.makeRepository("Work.kvf", "work", {}, {}, kestrova::cipherFromStored(cipher));
        f.setOption("EncryptionType", cipher);
        CVelmoraDlg& window = f.start();
        f.files.queuePath(work);
        f.answerLogin("guess");
        // The fixture turns the exit request into a ProcessExitRequested exception, so the test
        // keeps running and can inspect what was shown and logged. exits.codes must record exactly
        // one code.
        QVERIFY_THROWS_EXCEPTION(ProcessExitRequested, window.runCommand(command_id::Open));
        QCOMPARE(f.exits.codes(), std::vector<int>{exitCode});
        QVERIFY(!f.dialogs.shown().empty());
        const auto& told = f.dialogs.shown().back().message;
        QCOMPARE(told.text, QStringLiteral("Passphrase doesn't match. Program Abort."));
        QCOMPARE(told.caption, QStringLiteral("Error"));
        QCOMPARE(told.icon, MessageIcon::Error);
        // The failed attempt is logged in both places: as a warning in the open repository's log
        // and as a login failure in the target's log.
        QVERIFY(f.logOf(f.repository).find("* WARNING: Loading file: Attempt to access to another repository with wrong passphrase") !=
                std::string::npos);
        QVERIFY(f.logOf(work).find("* WARNING: Loading file: Login-Failed attempt to access to this repository with wrong passphrase") !=
                std::string::npos);
    }

    void saveAsWritesACopyThatBecomesTheOpenRepository()
    {
        FileCommands f;
        CVelmoraDlg& window = f.start();
        // Saving onto the open file itself is refused with a message before anything is written.
        f.files.queuePath(f.repository);
        window.runCommand(command_id::SaveAs);
        QCOMPARE(f.lastMessage(), QStringLiteral("Destination and source are the same file!"));

        const std::string copy = f.path("Copy.kvf");
        f.files.queuePath(copy);
        // A successful Save As writes both entries to Copy.kvf. The copy becomes the open
        // repository, the default in kestrovaplus.ini and the shown path.
        window.runCommand(command_id::SaveAs);
        QCOMPARE(f.files.requests().back().defaultExtension, QStringLiteral("kvf"));
        QCOMPARE(f.reload(copy).names(), (std::vector<std::string>{"Bank", "Mail"}));
        QCOMPARE(window.repository()->filePath(), copy);
        QCOMPARE(kestrova::CIni(f.programFolder() + "/kestrovaplus.ini").GetString("FilePath"), copy);
        QCOMPARE(f.ui().path->text(), QString::fromStdString(copy));

        // A target that cannot be written is reported and changes nothing.
        f.files.queuePath(f.path("missing-folder/Other.kvf"));
        window.runCommand(command_id::SaveAs);
        QCOMPARE(f.lastMessage(), QStringLiteral("Save Error : check file path"));
        QCOMPARE(f.ui().status->text(), QStringLiteral("Repository not saved."));
        QCOMPARE(window.repository()->filePath(), copy);
    }

    // A save that fails leaves no success in the status line, whichever command saved.
    void aFailedSaveIsNotReportedAsSaved()
    {
        FileCommands f;
        CVelmoraDlg& window = f.start();
        // Pointing the open repository into a missing folder makes every later write fail, without
        // touching the real file.
        window.repository()->setPathAndCipher(f.path("gone/Family.kvf"), Cipher::TripleDes);

        f.typeNewEntry(QStringLiteral("Shop"), QStringLiteral("carl"), QStringLiteral("pw3"));
        window.runCommand(command_id::Save);
        QCOMPARE(f.lastMessage(), QStringLiteral("Save Error : check file path"));
        QCOMPARE(f.ui().status->text(), QStringLiteral("Repository not saved."));
        // The typed entry stays in the form, to be saved again.
        QCOMPARE(f.ui().name->text(), QStringLiteral("Shop"));

        // Delete takes its target from the name field, so typing Bank here is enough to name the
        // entry to delete.
        f.ui().name->setText(QStringLiteral("Bank"));
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        window.runCommand(command_id::DeleteApplication);
        // The delete also tries to save, and its failure must replace the usual "Application
        // deleted. Repository Saved." status.
        QCOMPARE(f.ui().status->text(), QStringLiteral("Repository not saved."));
    }

    void anExportedModelComesBackThroughImport()
    {
        FileCommands f;
        CVelmoraDlg& window = f.start();
        const std::string model = f.path("model.txt");
        // Radio 1017 picks the model text format, whose file holds the "--- APPLICATION LIST ---"
        // section.
        exportAs(f, model, 1017);
        QVERIFY(f.lastMessage().startsWith(QStringLiteral("Repository successfully exported in ")));
        std::string text = readText(model);
        QVERIFY(text.find("--- APPLICATION LIST ---") != std::string::npos);

        // The Bank block removed by hand: the import removes Bank.
        const size_t bank = text.find("Application:Bank");
        QVERIFY(bank != std::string::npos);
        // Blocks are separated by a blank line. The erase runs from "Application:Bank" through the
        // following "\r\n\r\n": with Bank at 100 and the separator at 150, it removes 54
        // characters, 100 to 153 inclusive.
        text.erase(bank, text.find("\r\n\r\n", bank) + 4 - bank);
        // The temporary stream truncates the model file and rewrites it in binary, keeping the
        // "\r\n" separators the import expects.
        std::ofstream(model, std::ios::binary) << text;

        // Yes answers the import confirmation and the path answers the chooser. The second-to-last
        // dialog is that "Import Repository" question, and the last is the success message.
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        f.files.queuePath(model);
        window.runCommand(command_id::Import);
        QCOMPARE(f.dialogs.shown().at(f.dialogs.shown().size() - 2).message.caption, QStringLiteral("Import Repository"));
        QCOMPARE(f.lastMessage(), QString::fromStdString(model) + QStringLiteral(" was successfully imported in ") +
                                       QString::fromStdString(f.repository) + QStringLiteral("."));
        const PasswordMap stored = f.reload();
        // The import replaces the repository's contents with the model's, so Bank, missing from
        // the model, is removed. Mail comes back with exactly its original six values.
        QCOMPARE(stored.names(), std::vector<std::string>{"Mail"});
        QCOMPARE(stored.getApplication("Mail"), Mail.values);
        QCOMPARE(f.ui().status->text(), QStringLiteral("Repository imported."));
    }

    // The program runs in its own folder; the choosers of the file commands open where the user's
    // repository is, and in the home folder when it has no file yet.
    void fileChoosersStartInTheOpenRepositorysFolder()
    {
        FileCommands f;
        CVelmoraDlg& window = f.start();
        // No path is queued for Open, Save As and Import, so only the start folder of their
        // chooser requests matters here. With Export's Browse they make four requests.
        window.runCommand(command_id::Open);
        window.runCommand(command_id::SaveAs);
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        window.runCommand(command_id::Import);
        exportAs(f, f.path("list.csv"), 1018);
        const std::string folder = f.dir.path().toStdString();
        QCOMPARE(f.files.requests().size(), std::size_t(4));
        for (const auto& request : f.files.requests())
            QCOMPARE(request.startFolder, folder);
        // The working directory differs from the repository folder, so the start folder cannot
        // just be the process's current path.
        QVERIFY(QDir::currentPath().toStdString() != folder);

        // The options' choosers start where their edits point.
        kestrova::gui::OptionsHost& host = window;
        QDir().mkpath(QString::fromStdString(f.path("backups")));
        host.chooseFolder(QStringLiteral("Please choose a folder."), f.path("backups"), nullptr);
        QCOMPARE(f.files.requests().back().startFolder, f.path("backups"));
        // The passed folder "backups/" has a trailing separator, yet the recorded start folder is
        // "backups" without it.
        host.chooseFileToOpen(QStringLiteral("Kestrova Files (*.kvf)|*.kvf||"), f.path("backups/"), nullptr);
        QCOMPARE(f.files.requests().back().startFolder, f.path("backups"));

        // A second fixture whose window never gets a path, to show the home folder is used when
        // the repository has no file.
        FileCommands unnamed;
        unnamed.makeWindow();
        QVERIFY(unnamed.window->initialise());
        unnamed.window->runCommand(command_id::Open);
        QCOMPARE(unnamed.files.requests().back().startFolder, QDir::homePath().toStdString());
    }

    void exportsInEachFormatAndTheirFailures()
    {
        FileCommands f;
        CVelmoraDlg& window = f.start();
        const std::string csv = f.path("list.csv");
        // Radio 1018 writes CSV: one line per entry, ended by "\n", with the name and the six
        // values in order. Bank is written before Mail, empty values leave empty columns, and
        // there is no header line.
        exportAs(f, csv, 1018);
        QCOMPARE(readText(csv), std::string("Bank,bob,pw2,,,,1234\nMail,ann,pw1,a note,https://mail.example.org,,extra1\n"));
        const std::string xml = f.path("list.xml");
        exportAs(f, xml, 1019);
        // Radio 1019 writes XML. rfind with position 0 is a prefix test: the file must open with
        // the declaration followed directly by "<_REPOSITORY>", with no line break.
        QVERIFY(readText(xml).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><_REPOSITORY><_APPLICATION>Bank", 0) == 0);

        f.dialogs.clear();
        // A destination in a missing folder yields exactly two dialogs, in order: first the open
        // error, then the save error.
        exportAs(f, f.path("missing-folder/list.csv"), 1018);
        QCOMPARE(f.dialogs.shown().size(), std::size_t(2));
        QCOMPARE(f.dialogs.shown()[0].message.text, QStringLiteral("Error opening destination file"));
        QCOMPARE(f.dialogs.shown()[1].message.text, QStringLiteral("Error saving file"));
        (void)window;
    }

private:
    // Runs Export and answers its dialog: the format radio, Browse with `target`, OK.
    static void exportAs(FileCommands& f, const std::string& target, int formatRadio)
    {
        // The path is queued before the dialog opens, because the dialog's Browse button consumes
        // it.
        f.files.queuePath(target);
        // runCommand does not return until the modal export dialog closes, so the answering code
        // is queued beforehand. A zero-delay timer runs it from inside the dialog's event loop.
        QTimer::singleShot(0, [formatRadio] {
            // The dialog is found as the active modal widget. Without one the run aborts instead
            // of hanging.
            auto* dialog = qobject_cast<kestrova::app::CExportDlg*>(QApplication::activeModalWidget());
            if (!dialog)
                qFatal("the export dialog is not open");
            kestrova::gui::findControl<QAbstractButton>(dialog, formatRadio)->click();
            MainWindowFixture::pressButton(dialog, 1022);
            MainWindowFixture::pressButton(dialog, 1);
        });
        f.window->runCommand(command_id::Export);
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot in turn. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
