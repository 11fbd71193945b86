// The start of the main window: the first-access login and its aborts, the empty-repository
// start, "New", the start-up timer that hides an untouched login, and the saves with a given
// passphrase that the passphrase change and the exit use.
#include "MainWindowFixture.h"

#include "app/CSoftKeyBoardDlg.h"
#include "app/EntryForm.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowUi.h"
#include "controls/CColorEdit.h"
#include "controls/CComboBoxBold.h"
#include "controls/CSerializedTreeCtrl.h"
#include "repository/Login.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QDirIterator>
#include <QTest>

using namespace main_window_test;
using kestrova::app::ProcessExitRequested;
using kestrova::app::WindowLockState;
namespace command_id = kestrova::app::command_id;

namespace {

// None passes no PassKey to the login. Valid builds one for the fixture's identifier.
// OtherRepository builds one for the fixed identifier "000000000000000".
enum class PassKeyFile { None, Valid, OtherRepository };

// Each entry holds a name, a six-field record, a group and a tree icon number. The record's first
// field is read back as the username ("ann") and its second as the password ("pw1"). Mail's icon 3
// appears in the favourites and in the saved tree text.
const TestEntry Mail{"Mail", {"ann", "pw1", "note", "https://mail.example.org", "", ""}, "Email", 3};
const TestEntry Bank{"Bank", {"bob", "pw2", "", "", "", "1234"}, "Remote Banking", 51};

// The repository files below a folder.
QStringList repositoryFiles(const QString& folder)
{
    QStringList files;
    // Searches subfolders too. An empty result proves that no repository file was written anywhere
    // under the fixture's folder.
    QDirIterator it(folder, {QStringLiteral("*.kvf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

}  // namespace

// Lets addColumn<PassKeyFile> and QFETCH carry the enum through the data table.
Q_DECLARE_METATYPE(PassKeyFile)

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void loginOpensTheRepositoryOrEndsTheProgram_data()
    {
        QTest::addColumn<int>("cipher");
        QTest::addColumn<bool>("andMode");
        QTest::addColumn<QString>("passphrase");
        QTest::addColumn<PassKeyFile>("passKey");
        // A non-zero value is the code the program is expected to exit with. In that case message,
        // caption and logLine describe the abort.
        QTest::addColumn<int>("exitCode");  // 0: the repository opens
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("logLine");

        // The log texts come from the login's own constants, so the rows compare against exactly
        // what the login writes.
        const QString wrongPassphraseLog = QString::fromLatin1(kestrova::login_text::WrongPassphraseLog);
        const QString passKeyLog = QString::fromLatin1(kestrova::login_text::WrongPassKeyLog);
        const QString wrongPassphrase = QStringLiteral("Passphrase doesn't match. Program Abort.");
        const QString wrongPassKey = QStringLiteral("PassKey doesn't match. Program Abort.");
        const QString failure = QStringLiteral("Passphrase/PassKey doesn't match. Program Abort.");

        QTest::newRow("OR: the passphrase") << 0 << false << "secret" << PassKeyFile::None << 0 << "" << "" << "";
        QTest::newRow("OR: the PassKey alone") << 0 << false << "" << PassKeyFile::Valid << 0 << "" << "" << "";
        // With cipher 0, a wrong passphrase ends with -1 and the combined "Passphrase/PassKey"
        // text. With cipher 1 (next row), it ends with -2 and the passphrase-only text.
        QTest::newRow("OR: a wrong passphrase fails the TripleDES checks")
            << 0 << false << "nope" << PassKeyFile::None << -1 << failure << "Error" << wrongPassphraseLog;
        QTest::newRow("OR: a wrong passphrase with AES")
            << 1 << false << "nope" << PassKeyFile::None << -2 << wrongPassphrase << "Error" << wrongPassphraseLog;
        // The PassKey warning line ends with the PassKey's identifier and a closing quote.
        QTest::newRow("OR: the PassKey of an older identifier")
            << 0 << false << "" << PassKeyFile::OtherRepository << -2 << wrongPassKey << "Kestrova"
            << passKeyLog + "000000000000000\"";
        QTest::newRow("AND: both") << 0 << true << "secret" << PassKeyFile::Valid << 0 << "" << "" << "";
        // In AND mode the passphrase alone is not enough. No PassKey was given, so nothing stands
        // between the log text and the quote.
        QTest::newRow("AND: the passphrase alone")
            << 0 << true << "secret" << PassKeyFile::None << -2 << wrongPassKey << "Kestrova" << passKeyLog + "\"";
        QTest::newRow("AND: the PassKey alone")
            << 1 << true << "" << PassKeyFile::Valid << -2 << wrongPassphrase << "Error" << wrongPassphraseLog;
    }

    void loginOpensTheRepositoryOrEndsTheProgram()
    {
        QFETCH(int, cipher);
        QFETCH(bool, andMode);
        QFETCH(QString, passphrase);
        QFETCH(PassKeyFile, passKey);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(QString, logLine);

        MainWindowFixture f;
        // Set before the repository and the window are made, so both use the same stored cipher
        // value.
        f.setOption("EncryptionType", cipher);
        const std::string repository = f.makeRepository("Family.kvf", "secret", {Mail, Bank}, {"Mail"},
                                                        kestrova::cipherFromStored(cipher), andMode);
        std::string passKeyPath;
        if (passKey != PassKeyFile::None)
            passKeyPath = f.makePassKey("Family.pkf", "secret",
                                        passKey == PassKeyFile::Valid ? f.identifier() : "000000000000000");
        // The window reads this option to find the repository when no command-line path is given.
        f.setOption("FilePath", repository);
        CVelmoraDlg& window = f.makeWindow();
        // The answers are queued before initialise(), which runs the login and takes them from the
        // queue.
        f.answerLogin(passphrase.toStdString(), passKeyPath);

        if (exitCode == 0) {
            QVERIFY(window.initialise());
            QVERIFY(!f.exits.exited());
            QCOMPARE(window.repository()->filePath(), repository);
            QCOMPARE(window.repositoryPassphrase(), std::string("secret"));
            QCOMPARE(window.repository()->getApplication("Mail").username, std::string("ann"));
            return;
        }

        // A fatal login does not end the test process. It throws ProcessExitRequested, and the
        // fixture records the exit code.
        QVERIFY_THROWS_EXCEPTION(ProcessExitRequested, window.initialise());
        QCOMPARE(f.exits.codes(), std::vector<int>{exitCode});
        // The last box is the abort's (a loaded PassKey announced itself before).
        const auto& box = f.dialogs.shown().back().message;
        QCOMPARE(box.text, message);
        QCOMPARE(box.caption, caption);
        QCOMPARE(box.icon, kestrova::MessageIcon::Error);
        // After an abort, the window is hidden, the tray icon is removed, the start-up timer is
        // stopped and the passphrase is cleared.
        QVERIFY(!window.isVisible());
        QVERIFY(window.tray().isRemoved());
        QVERIFY(!window.startupLoginTimer().isActive());
        QVERIFY(window.repositoryPassphrase().empty());
        // The log beside the repository ends with the warning.
        const QString log = QString::fromStdString(MainWindowFixture::logOf(repository));
        // Log lines end in CRLF, so the expected tail is "] ", the warning and "\r\n".
        QVERIFY2(log.endsWith("] " + logLine + "\r\n"), qPrintable(log));
    }

    void successfulStartShowsTheRepositoryUnlocked()
    {
        MainWindowFixture f;
        std::vector<TestEntry> entries{Mail, Bank};
        const std::string repository = f.makeRepository("Family.kvf", "secret", entries, {"Mail", "Bank"});
        // startWith builds the window, answers the login with the passphrase and runs
        // initialise().
        QVERIFY(f.startWith(repository, "secret"));
        CVelmoraDlg& window = *f.window;
        auto& ui = window.ui();

        QVERIFY(window.isVisible());
        QVERIFY(!window.isConcealed());
        QVERIFY(!window.startupLoginTimer().isActive());
        QCOMPARE(window.tray().iconId(), 139);
        QCOMPARE(window.tray().lastBalloon()->text, QStringLiteral("Status: Unlocked"));
        QCOMPARE(ui.path->text(), QString::fromStdString(repository));
        QCOMPARE(ui.path->backgroundColor(), QColor(0xA9, 0xD2, 0xEB));
        QCOMPARE(ui.status->backgroundColor(), QColor(0xC9, 0xC9, 0xC9));
        // "New Application" always comes first. After it come the saved favourites in their stored
        // order, and the selection stays on the first item.
        QCOMPARE(ui.favourites->count(), 3);
        QCOMPARE(ui.favourites->itemText(0), QStringLiteral("New Application"));
        QCOMPARE(ui.favourites->itemText(1), QStringLiteral("Mail"));
        QCOMPARE(ui.favourites->itemImage(1), 3);  // the icon of its tree node
        QCOMPARE(ui.favourites->itemText(2), QStringLiteral("Bank"));
        QCOMPARE(ui.favourites->currentIndex(), 0);
        QCOMPARE(ui.favourites->boxIconId(), 219);
        QCOMPARE(ui.tree->groupPathOf(QStringLiteral("Bank")), QStringLiteral("Remote Banking"));
        QVERIFY(!ui.editCheck->isChecked());
        // A repository loaded from a file needs no new passphrase, so no soft keyboard is created.
        QVERIFY(!window.softKeyboard());  // a repository with a file needs no new passphrase

        // The log is the repository's file name with the .kvl extension, in the same folder.
        QCOMPARE(kestrova::EventLog::instance().filePath(), f.path("Family.kvl"));
        const std::string log = MainWindowFixture::logOf(repository);
        QVERIFY(log.find("] BEGIN: Kestrova is successfully starded \r\n") != std::string::npos);
        // The log view shows the whole log file, with CRLF turned into LF.
        QCOMPARE(ui.log->toPlainText(), QString::fromStdString(log).replace("\r\n", "\n"));
    }

    void aMissingRepositoryStartsEmptyAndAsksForAPassphrase()
    {
        MainWindowFixture f;
        f.setOption("FilePath", f.path("missing.kvf"));
        CVelmoraDlg& window = f.makeWindow();
        QVERIFY(window.initialise());

        // A missing file skips the login entirely. The window starts with an empty, unnamed
        // repository holding only the default groups.
        QVERIFY(!window.loginDialog()->wasShownAtFirstAccess());  // no login ran
        QVERIFY(window.repository()->filePath().empty());
        QCOMPARE(window.repository()->entryCount(), 0);
        QCOMPARE(window.ui().favourites->count(), 1);
        QCOMPARE(window.ui().favourites->itemText(0), QStringLiteral("New Application"));
        QVERIFY(!window.ui().tree->shownTree()->empty());  // the groups of a new repository
        QVERIFY(window.ui().tree->findIndex(QStringLiteral("Internet")).isValid());
        QVERIFY(window.isVisible());
        QVERIFY(!window.isConcealed());
        QVERIFY(window.ui().path->text().isEmpty());

        // The window then asks for a passphrase for the new repository at once, without any
        // message box.
        kestrova::app::CSoftKeyBoardDlg* change = window.softKeyboard();
        QVERIFY(change);
        QVERIFY(change->isVisible());
        QCOMPARE(change->mode(), int(kestrova::app::CSoftKeyBoardDlg::Mode::PassphraseChange));
        QCOMPARE(change->windowTitle(), QStringLiteral("Insert passphrase to access to Repository"));
        QVERIFY(f.dialogs.shown().empty());
    }

    void newInTheLoginStartsAnEmptyRepositoryWithoutLog()
    {
        MainWindowFixture f;
        const std::string repository = f.makeRepository("Family.kvf", "secret", {Mail}, {"Mail"});
        f.setOption("FilePath", repository);
        CVelmoraDlg& window = f.makeWindow();
        // The login is answered with no passphrase, no PassKey and result 2. The checks below show
        // this leads to an empty repository.
        f.answerLogin("", "", 2);
        QVERIFY(window.initialise());

        QVERIFY(window.repository()->filePath().empty());
        QCOMPARE(window.repository()->entryCount(), 0);
        // No log is opened, so no .kvl file appears next to the old repository.
        QVERIFY(kestrova::EventLog::instance().filePath().empty());
        QCOMPARE(window.ui().favourites->count(), 1);
        QVERIFY(window.softKeyboard() && window.softKeyboard()->isVisible());
        // Nothing was written beside the repository.
        QVERIFY(!QFile::exists(QString::fromStdString(f.path("Family.kvl"))));
    }

    void theCommandLinePathIsTakenAsGiven()
    {
        MainWindowFixture f;
        const std::string family = f.makeRepository("Family.kvf", "secret", {Mail});
        const std::string work = f.makeRepository("Work.kvf", "other", {Bank});
        f.setOption("FilePath", family);

        // The command-line path wins over the FilePath option. The login is therefore answered
        // with Work's passphrase.
        CVelmoraDlg& window = f.makeWindow(work);
        f.answerLogin("other");
        QVERIFY(window.initialise());
        QCOMPARE(window.repository()->filePath(), work);
        QVERIFY(window.repository()->hasApplication("Bank"));

        // Quotes are not taken off: a quoted path names no file, so the start is an empty one.
        MainWindowFixture g;
        g.makeRepository("Family.kvf", "secret", {Mail});
        // No login is answered here, and the quoted path leads to an empty start instead of an
        // error.
        CVelmoraDlg& quoted = g.makeWindow("\"" + g.path("Family.kvf") + "\"");
        QVERIFY(quoted.initialise());
        QVERIFY(quoted.repository()->filePath().empty());
    }

    void theStartupTimerHidesAnUntouchedLoginUntilItIsShownAgain()
    {
        MainWindowFixture f;
        // The timer hides the login only when a tray exists. The next case shows what happens
        // without one.
        f.trayAvailable = true;
        const std::string repository = f.makeRepository("Family.kvf", "secret", {Mail});
        f.setOption("FilePath", repository);
        CVelmoraDlg& window = f.makeWindow();

        bool hiddenByTimer = false;
        bool shownAgain = false;
        int iconWhileHidden = 0;
        std::optional<kestrova::gui::CSystemTray::Balloon> balloon;
        // This runs once the event loop turns, which is while initialise() waits on the login.
        // QVERIFY inside the lambda only leaves the lambda, so the results are stored in flags and
        // checked after initialise() returns.
        QTimer::singleShot(0, [&] {
            QVERIFY(window.startupLoginTimer().isActive());
            // Five seconds, in milliseconds.
            QCOMPARE(window.startupLoginTimer().interval(), 5000);
            QCOMPARE(window.lockController().state(), WindowLockState::StartupLogin);
            QVERIFY(window.isConcealed());
            // The timer's slot is called directly instead of waiting out the interval.
            window.onStartupLoginTimer();
            hiddenByTimer = !window.loginDialog()->isVisible() && window.loginDialog()->isOpen() &&
                            window.lockController().state() == WindowLockState::StartupLoginHidden &&
                            window.isConcealed();
            // Captured while the login is hidden, since onShowRequested changes the tray state
            // again.
            iconWhileHidden = window.tray().iconId();
            balloon = window.tray().lastBalloon();
            // A later start of the program (or the tray's Show) brings the login back.
            window.onShowRequested();
            shownAgain = window.loginDialog()->isVisible() &&
                         window.lockController().state() == WindowLockState::StartupLoginShownAgain;
        });
        f.answerLogin("secret");
        QVERIFY(window.initialise());

        QVERIFY(hiddenByTimer);
        // While hidden, the tray shows icon 138 and a "Status: Locked" balloon lasting 5 seconds.
        QCOMPARE(iconWhileHidden, 138);
        QVERIFY(balloon);
        QCOMPARE(balloon->text, QStringLiteral("Status: Locked"));
        QCOMPARE(balloon->timeoutSeconds, 5);
        QVERIFY(shownAgain);
        QVERIFY(window.isVisible());
        QCOMPARE(window.repository()->filePath(), repository);
    }

    void withoutATrayTheStartupTimerLeavesTheLoginOnScreen()
    {
        MainWindowFixture f;
        f.setOption("FilePath", f.makeRepository("Family.kvf", "secret", {Mail}));
        CVelmoraDlg& window = f.makeWindow();
        bool loginStays = false;
        QTimer::singleShot(0, [&] {
            // With no tray, the timer's slot leaves the login on screen in the ShownAgain state,
            // and the window is not locked.
            QVERIFY(!window.tray().hasTray());
            window.onStartupLoginTimer();
            loginStays = window.loginDialog()->isVisible() &&
                         window.lockController().state() == WindowLockState::StartupLoginShownAgain;
        });
        f.answerLogin("secret");
        QVERIFY(window.initialise());
        QVERIFY(loginStays);
        QVERIFY(!window.isLocked());
    }

    void touchingTheLoginStopsTheStartupTimer()
    {
        MainWindowFixture f;
        f.setOption("FilePath", f.makeRepository("Family.kvf", "secret", {Mail}));
        CVelmoraDlg& window = f.makeWindow();
        bool stopped = false;
        QTimer::singleShot(0, [&] {
            // Any key in the login's control 1002 counts as touching it and stops the timer.
            QTest::keyClick(kestrova::gui::findControl<QWidget>(window.loginDialog(), 1002), Qt::Key_A);
            stopped = !window.startupLoginTimer().isActive();
            // With the login no longer pending, the timer would hide nothing.
        });
        f.answerLogin("secret");
        QVERIFY(window.initialise());
        QVERIFY(stopped);
    }

    void aLoginBroughtBackIsNotLockedByTheStartupTimer()
    {
        // "X" hides the login with a click (no key stops the timer); the desktop then brings
        // the window back, and with it the login.
        MainWindowFixture f;
        f.setOption("FilePath", f.makeRepository("Family.kvf", "secret", {Mail}));
        CVelmoraDlg& window = f.makeWindow();
        bool stopped = false;
        QTimer::singleShot(0, [&] {
            // Button 1129 of the login is pressed. Bringing the window back then stops the timer,
            // so the login is neither locked nor concealed.
            MainWindowFixture::pressButton(window.loginDialog(), 1129);
            window.showNormal();
            stopped = !window.startupLoginTimer().isActive();
        });
        f.answerLogin("secret");
        QVERIFY(window.initialise());
        QVERIFY(stopped);
        QVERIFY(!window.isLocked());
        QVERIFY(!window.isConcealed());
    }

    void aNewRepositoryKeepsItsPassphraseWithoutWritingAFile()
    {
        // The passphrase change of a repository that has no file yet: nothing to save, no error.
        MainWindowFixture f;
        CVelmoraDlg& window = f.makeWindow();
        // No FilePath is set, so the start is an empty one without a login.
        QVERIFY(window.initialise());
        // The repository has no file, so the new passphrase is only kept, both in the window and
        // in the repository. No file dialog opens and no .kvf file is written.
        QVERIFY(window.saveWithPassphrase("abcd"));
        QCOMPARE(window.repositoryPassphrase(), std::string("abcd"));
        QCOMPARE(window.repository()->passphrase(), std::string("abcd"));
        QVERIFY(f.dialogs.shown().empty());
        QVERIFY(f.files.requests().empty());
        QVERIFY(repositoryFiles(f.dir.path()).isEmpty());
    }

    void aPassphraseChangeSavesARepositoryThatHasAFile()
    {
        MainWindowFixture f;
        const std::string repository = f.makeRepository("Family.kvf", "secret", {Mail}, {"Mail"});
        QVERIFY(f.startWith(repository, "secret"));
        QVERIFY(f.window->saveWithPassphrase("better secret"));
        QCOMPARE(f.window->ui().status->text(), QStringLiteral("Repository Saved."));

        // Reloading with the new passphrase proves that the whole file was rewritten with it.
        // Entries, favourites and Mail's tree icon all survive.
        PasswordMap reloaded(repository, Cipher::TripleDes);
        QVERIFY(reloaded.load("better secret").records("better secret"));
        QCOMPARE(reloaded.getApplication("Mail").password, std::string("pw1"));
        QCOMPARE(reloaded.favourites(), std::vector<std::string>{"Mail"});
        QVERIFY(reloaded.treeText().find("Mail<_IMAGE/>3") != std::string::npos);
    }

    void aFailedPassphraseChangeKeepsThePassphraseOnDisk()
    {
        MainWindowFixture f;
        const std::string repository = f.makeRepository("Family.kvf", "secret", {Mail});
        QVERIFY(f.startWith(repository, "secret"));
        // The repository's folder is gone: the file cannot be written.
        f.window->repository()->setPathAndCipher(f.path("gone/Family.kvf"), Cipher::TripleDes);
        QVERIFY(!f.window->saveWithPassphrase("better secret"));

        // A failed save keeps the old passphrase in the window, so it still matches the file on
        // disk.
        QCOMPARE(f.window->repositoryPassphrase(), std::string("secret"));
        QCOMPARE(f.dialogs.shown().back().message.text, QStringLiteral("Save Error : check file path"));
        QCOMPARE(f.window->ui().status->text(), QStringLiteral("Repository not saved."));
    }

    void aRelativeCommandLinePathNamesAFileWhereTheProgramStarted()
    {
        MainWindowFixture f;
        QVERIFY(QDir().mkpath(QString::fromStdString(f.path("data"))));
        const std::string family = f.makeRepository("data/Family.kvf", "secret", {Mail});
        const QString startFolder = QDir::currentPath();
        // The relative path "Family.kvf" is resolved against this working folder.
        QVERIFY(QDir::setCurrent(QString::fromStdString(f.path("data"))));
        // The start moves the working folder to the program's, elsewhere.
        CVelmoraDlg& window = f.makeWindow("Family.kvf");
        f.answerLogin("secret");
        const bool started = window.initialise();
        // Read before the restore: initialise() moves the working folder to the program's folder.
        const std::string workingFolder = QDir::currentPath().toStdString();
        // Restored before any check, since a failing QVERIFY returns at once and would leave the
        // process in the other folder.
        QDir::setCurrent(startFolder);

        QVERIFY(started);
        QCOMPARE(window.repository()->filePath(), family);
        QVERIFY(window.repository()->hasApplication("Mail"));
        QCOMPARE(workingFolder, f.programFolder());
    }

    void exitSavesANewRepositoryWhereTheUserChooses()
    {
        MainWindowFixture f;
        CVelmoraDlg& window = f.makeWindow();
        QVERIFY(window.initialise());
        QVERIFY(window.saveWithPassphrase("abcd"));

        const std::string chosen = f.path("Chosen.kvf");
        // The file dialog will answer with this path once the save asks where to write.
        f.files.queuePath(chosen);
        // Exit? Save the new repository? Make it the default?
        f.dialogs.queueAnswers({DialogAnswer::Yes, DialogAnswer::Yes, DialogAnswer::Yes});
        QVERIFY_THROWS_EXCEPTION(ProcessExitRequested, window.runCommand(command_id::Exit));
        QCOMPARE(f.exits.codes(), std::vector<int>{0});

        const auto& shown = f.dialogs.shown();
        QCOMPARE(shown.size(), std::size_t(3));
        QCOMPARE(shown[0].message.text, QStringLiteral("Do you really want to exit?"));
        QCOMPARE(shown[0].message.icon, kestrova::MessageIcon::Warning);
        QCOMPARE(shown[1].message.text, QStringLiteral("Do you want to save the new repository?"));
        QCOMPARE(shown[2].message.text, QString::fromStdString("Do you want that " + chosen +
                                                                " becomes the default repository?"));
        // The request uses a '|'-separated filter string and the default extension "kvf".
        QCOMPARE(f.files.requests().at(0).filter, QStringLiteral("Kestrova Files (*.kvf)|*.kvf||"));
        QCOMPARE(f.files.requests().at(0).defaultExtension, QStringLiteral("kvf"));

        PasswordMap saved(chosen, Cipher::TripleDes);
        QVERIFY(saved.load("abcd").records("abcd"));
        // The third Yes writes the chosen path as FilePath into the program folder's ini file. The
        // log line goes next to the chosen file.
        QCOMPARE(kestrova::CIni(f.programFolder() + "/kestrovaplus.ini").GetString("FilePath"), chosen);
        QVERIFY(MainWindowFixture::logOf(chosen).find("] EXIT: Usual exit\r\n") != std::string::npos);
        QVERIFY(window.tray().isRemoved());
    }

    void exitCanBeRefusedAndANewRepositoryLeftUnsaved()
    {
        MainWindowFixture f;
        CVelmoraDlg& window = f.makeWindow();
        QVERIFY(window.initialise());
        // A No to "exit?" just returns: nothing is thrown and the window keeps running.
        f.dialogs.queueAnswer(DialogAnswer::No);
        window.runCommand(command_id::Exit);
        QVERIFY(!f.exits.exited());

        QVERIFY(window.saveWithPassphrase("abcd"));
        // Yes to exit, then No to saving the new repository. The program exits with 0, without any
        // file dialog or file.
        f.dialogs.queueAnswers({DialogAnswer::Yes, DialogAnswer::No});
        QVERIFY_THROWS_EXCEPTION(ProcessExitRequested, window.runCommand(command_id::Exit));
        QCOMPARE(f.exits.codes(), std::vector<int>{0});
        QVERIFY(f.files.requests().empty());
        QVERIFY(repositoryFiles(f.dir.path()).isEmpty());
    }

    void aFailedFinalSaveAsksWhetherToExitWithoutSaving_data()
    {
        QTest::addColumn<bool>("exitWithoutSaving");
        QTest::newRow("yes: exits") << true;
        QTest::newRow("no: stays") << false;
    }

    void aFailedFinalSaveAsksWhetherToExitWithoutSaving()
    {
        QFETCH(bool, exitWithoutSaving);
        MainWindowFixture f;
        const std::string repository = f.makeRepository("Family.kvf", "secret", {Mail});
        QVERIFY(f.startWith(repository, "secret"));
        f.window->repository()->setPathAndCipher(f.path("gone/Family.kvf"), Cipher::TripleDes);

        // Exit? Then, after the save error, exit without saving?
        f.dialogs.queueAnswers({DialogAnswer::Yes, exitWithoutSaving ? DialogAnswer::Yes : DialogAnswer::No});
        if (exitWithoutSaving) {
            QVERIFY_THROWS_EXCEPTION(ProcessExitRequested, f.window->runCommand(command_id::Exit));
            QCOMPARE(f.exits.codes(), std::vector<int>{0});
        } else {
            f.window->runCommand(command_id::Exit);
            QVERIFY(!f.exits.exited());
            // Staying keeps the tray icon. Only an actual exit removes it.
            QVERIFY(!f.window->tray().isRemoved());
        }
        const auto& shown = f.dialogs.shown();
        // Three boxes are shown in order: the exit question, the save error, and the question
        // whether to exit without saving.
        QCOMPARE(shown.size(), std::size_t(3));
        QCOMPARE(shown[1].message.text, QStringLiteral("Save Error : check file path"));
        QCOMPARE(shown[2].message.text,
                 QStringLiteral("The repository could not be saved. Do you want to exit without saving?"));
        QCOMPARE(shown[2].message.icon, kestrova::MessageIcon::Warning);
    }

    void exitFromTheTrayEndsWithCodeOneWithoutSaving()
    {
        MainWindowFixture f;
        const std::string repository = f.makeRepository("Family.kvf", "secret", {Mail});
        QVERIFY(f.startWith(repository, "secret"));
        const QDateTime before = QFileInfo(QString::fromStdString(repository)).lastModified();
        // The tray's exit needs no confirmation and saves nothing. It ends with code 1, leaves the
        // file's modification time unchanged and logs its own line.
        QVERIFY_THROWS_EXCEPTION(ProcessExitRequested, f.window->onTrayCommand(kestrova::gui::CSystemTray::ExitCommand));
        QCOMPARE(f.exits.codes(), std::vector<int>{1});
        QVERIFY(f.window->tray().isRemoved());
        QVERIFY(f.dialogs.shown().empty());
        QCOMPARE(QFileInfo(QString::fromStdString(repository)).lastModified(), before);
        QVERIFY(MainWindowFixture::logOf(repository).find("] EXIT: Exited from tray icon\r\n") != std::string::npos);
    }
};

// QTEST_MAIN creates the full application object that the main window's widgets need.
QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
