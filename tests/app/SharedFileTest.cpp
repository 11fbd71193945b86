// The window and another writer of its repository file (the command-line tool, a synced copy):
// nothing the other writer saved is dropped by the window's saves, and a save seen on disk shows
// in the window.
#include "MainWindowFixture.h"

#include "app/EntryForm.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowUi.h"
#include "controls/CColorEdit.h"
#include "controls/CComboBoxBold.h"
#include "controls/CSerializedTreeCtrl.h"
#include "repository/RepositoryAccess.h"
#include "repository/RepositoryMerge.h"
#include "repository/WriterLock.h"
#include "tools/gui/ListAppDlg.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

#include <ctime>
#include <functional>

using namespace main_window_test;
namespace command_id = kestrova::app::command_id;

namespace {

const TestEntry Mail{"Mail", {"ann", "pw1", "", "", "", ""}, "", 3};
const TestEntry Bank{"Bank", {"bob", "pw2", "", "", "", ""}, "", 51};

struct SharedFile : MainWindowFixture {
    std::string repository = makeRepository("Family.kvf", "secret", {Mail, Bank}, {"Mail", "Bank"});

    // The window started and settled: shown, active, its tree focused (which shows the first
    // entry), so that what a test does next is not undone by the start.
    CVelmoraDlg& start()
    {
        if (!startWith(repository, "secret"))
            qFatal("the window did not start");
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the window did not become active");
        QTest::qWait(50);
        return *window;
    }

    // Another program saves the file, in its turn, as the command-line tool does.
    void otherWriterSaves(const std::function<void(PasswordMap&)>& change, const std::string& passphrase = "secret")
    {
        const kestrova::WriterLock turn = kestrova::WriterLock::acquire(repository);
        PasswordMap other(repository, Cipher::TripleDes);
        if (!other.load("secret").records("secret"))
            qFatal("the other writer cannot open the repository");
        change(other);
        other.setPassphrase(passphrase);
        if (!other.save())
            qFatal("the other writer cannot save");
    }

    PasswordMap reload(const std::string& passphrase = "secret")
    {
        PasswordMap stored(repository, Cipher::TripleDes);
        if (!stored.load(passphrase).records(passphrase))
            qFatal("the repository does not open");
        return stored;
    }

    kestrova::app::MainWindowUi& ui() { return window->ui(); }

    void editShownPassword(const QString& name, const QString& password)
    {
        window->form().showEntry(name);
        ui().editCheck->click();
        ui().password->setText(password);
    }
};

void addCliEntry(PasswordMap& repository)
{
    repository.addApplication("CliEntry", {"cli", "pw", "", "", "", ""});
    repository.changeGroupTree().insert(nullptr, "CliEntry", 2, kestrova::GroupTree::Kind::Application);
}

}  // namespace

class SharedFileTest : public QObject {
    Q_OBJECT

private slots:
    void aSaveKeepsWhatAnotherWriterSavedMeanwhile()
    {
        SharedFile f;
        CVelmoraDlg& window = f.start();
        // An unsaved edit holds the merge back until it is saved.
        f.editShownPassword(QStringLiteral("Bank"), QStringLiteral("mine"));
        f.otherWriterSaves(addCliEntry);
        QTest::qWait(50);
        QVERIFY(window.form().isModified());
        QVERIFY(!f.ui().tree->findApplicationIndex(QStringLiteral("CliEntry")).isValid());

        window.runCommand(command_id::Save);
        const PasswordMap stored = f.reload();
        QVERIFY(stored.hasApplication("CliEntry"));
        QCOMPARE(QString::fromStdString(stored.getApplication("Bank").password), QStringLiteral("mine"));
        QVERIFY(stored.groupTree().findApplication("CliEntry"));
        QVERIFY(f.ui().tree->findApplicationIndex(QStringLiteral("CliEntry")).isValid());
        QVERIFY(f.logOf(f.repository).find("Merged: 1 added") != std::string::npos);

        // Saved again without another writer: nothing more to merge, nothing lost.
        f.editShownPassword(QStringLiteral("Mail"), QStringLiteral("again"));
        window.runCommand(command_id::Save);
        QVERIFY(f.reload().hasApplication("CliEntry"));
        QCOMPARE(f.reload().getApplication("Mail").password, std::string("again"));
    }

    void bothSidesChangingOneEntryKeepBothVersions()
    {
        SharedFile f;
        CVelmoraDlg& window = f.start();
        f.editShownPassword(QStringLiteral("Mail"), QStringLiteral("mine"));
        f.otherWriterSaves([](PasswordMap& other) {
            auto values = other.getApplication("Mail");
            values.password = "theirs";
            other.setApplication("Mail", values);
        });
        window.runCommand(command_id::Save);

        char date[16];
        std::strftime(date, sizeof date, "%d/%m/%Y", std::localtime(&f.now));
        const std::string copy = std::string("Mail (conflict ") + date + ")";
        const PasswordMap stored = f.reload();
        QCOMPARE(stored.getApplication("Mail").password, std::string("mine"));
        QCOMPARE(stored.getApplication(copy).password, std::string("theirs"));
        QVERIFY(f.ui().status->text().contains(QString::fromStdString(copy)));
    }

    void anotherWritersSaveShowsAtOnceWhenNothingIsBeingEdited()
    {
        SharedFile f;
        CVelmoraDlg& window = f.start();
        window.pressButton(kestrova::app::button_id::EditRepository);
        kestrova::gui::ListAppDlg* editor = window.repositoryEditor();
        QVERIFY(editor->isVisible());
        f.otherWriterSaves([](PasswordMap& other) {
            addCliEntry(other);
            kestrova::removeApplicationEverywhere(other, "Bank");
        });
        QTRY_VERIFY(f.ui().tree->findApplicationIndex(QStringLiteral("CliEntry")).isValid());
        // The open repository editor's working copy follows, so handing it back loses nothing.
        QVERIFY(editor->tree().findApplicationIndex(QStringLiteral("CliEntry")).isValid());
        QVERIFY(!editor->tree().findApplicationIndex(QStringLiteral("Bank")).isValid());
        QVERIFY(!f.ui().tree->findApplicationIndex(QStringLiteral("Bank")).isValid());
        QVERIFY(f.ui().favourites->findText(QStringLiteral("Bank")) < 0);
        QVERIFY2(f.ui().status->text().startsWith(QStringLiteral("Merged:")), qPrintable(f.ui().status->text()));
        // Merged in memory, not written: the file is the other writer's.
        QVERIFY(f.reload().hasApplication("CliEntry"));
    }

    void aLockedWindowMergesAfterTheUnlock()
    {
        SharedFile f;
        CVelmoraDlg& window = f.start();
        window.pressButton(kestrova::app::button_id::Lock);
        QVERIFY(window.isLocked());
        f.otherWriterSaves(addCliEntry);
        QTest::qWait(100);
        QVERIFY(!f.ui().tree->findApplicationIndex(QStringLiteral("CliEntry")).isValid());

        f.answerUnlock("secret", 1);
        window.onShowRequested();
        QVERIFY(!window.isLocked());
        QVERIFY(f.ui().tree->findApplicationIndex(QStringLiteral("CliEntry")).isValid());
    }

    void aFileThatNoLongerOpensIsNotOverwritten()
    {
        SharedFile f;
        CVelmoraDlg& window = f.start();
        f.editShownPassword(QStringLiteral("Mail"), QStringLiteral("mine"));
        f.otherWriterSaves(addCliEntry, "changed elsewhere");
        window.runCommand(command_id::Save);

        QVERIFY(f.dialogs.shown().back().message.text.contains(QStringLiteral("nothing was saved")));
        // The other writer's file stays, and the window keeps the user's edit to save later.
        QVERIFY(f.reload("changed elsewhere").hasApplication("CliEntry"));
        QCOMPARE(f.ui().password->text(), QStringLiteral("mine"));
    }
};

QTEST_MAIN(SharedFileTest)
#include "SharedFileTest.moc"
