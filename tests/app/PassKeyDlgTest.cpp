// The "Pass Key" dialog: its controls, the file chosen with "Browse", and what "Generate" leaves
// behind: a PassKey file that opens the real repository through the login, the repository's
// access mode and identifier on disk, the status line, the log and the messages.
#include "../repository/FakeVolumes.h"
#include "support/qt/ScriptedDialogs.h"
#include "support/qt/ScriptedFileDialogs.h"

#include "app/FileDialogs.h"
#include "app/PassKeyDlg.h"
#include "app/UserDialogs.h"
#include "controls/ControlId.h"
#include "repository/EventLog.h"
#include "repository/FileIO.h"
#include "repository/Login.h"
#include "repository/PassKey.h"
#include "repository/PasswordMap.h"
#include "settings/Translation.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>

using namespace kestrova::app;
using kestrova::LoginAbort;
using kestrova::PassKey;
using kestrova::Cipher;
using kestrova::PasswordMap;
using kestrova::gui::findControl;
using kestrova::test::FakeVolumes;

namespace {

// The fixture repository is saved with this passphrase, and the PassKey check expects the material
// to start with it, as in "secret***ID:" followed by the identifier.
const std::string Passphrase = "secret";
// The host's save preparation writes this tree, so finding it on disk proves that "Generate" saved
// through the host rather than around it.
const std::string TreeText = "Mail<_IMAGE/>3<_TREE_TYPE/>2\r\n";

// The main window's part: the save preparation puts the window's tree into the repository.
class RecordingHost : public PassKeyHost {
public:
    // The host keeps only a reference, so the repository must outlive it; the fixture declares the
    // repository before the host, so the host is destroyed first.
    explicit RecordingHost(PasswordMap& repository) : repository_(repository) {}

    // Counting calls lets the refusal rows tell which checks come before the save preparation
    // (count 0) and which come after it (count 1).
    bool prepareRepositorySave() override
    {
        ++preparations;
        // Changes the repository in memory, so the tree reaches disk only if the dialog really
        // saves afterwards.
        repository_.setTreeText(TreeText);
        return true;
    }
    // Counted so that a successful generation can be shown to close the save it opened, once.
    void finishRepositorySave() override { ++finishes; }
    // Every status line is kept in order; refusals and failed saves must leave this list empty.
    void showStatus(const QString& text) override { statuses.push_back(text); }

    int preparations = 0;
    int finishes = 0;
    QStringList statuses;

private:
    PasswordMap& repository_;
};

// A real repository "Family.kvf" (passphrase "secret", one application) in a temporary folder,
// with its event log open, and the dialog on it.
struct PassKeyFixture {
    // Must stay the first member: members are initialized in declaration order, and the default of
    // repositoryPath calls path(), which reads this folder.
    QTemporaryDir folder;
    std::string repositoryPath = path("Family.kvf");
    std::unique_ptr<PasswordMap> repository;
    // Volume lookups for the dialog and for reading PassKeys; each hardware test registers its own
    // folders here.
    FakeVolumes volumes;
    ScriptedDialogs dialogs;
    ScriptedFileDialogs files;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<PassKeyDlg> dialog;

    // The lock flag is saved to disk before the dialog opens, so the dialog starts from the stored
    // access mode; qFatal stops the whole run when that save fails.
    explicit PassKeyFixture(bool andMode = false)
    {
        repository = std::make_unique<PasswordMap>(repositoryPath, Cipher::TripleDes);
        repository->setPassphrase(Passphrase);
        repository->addApplication("Mail", {"ann", "pw1", "", "https://mail.example.org", "", ""});
        repository->setLockFlag(andMode);
        if (!repository->save())
            qFatal("cannot save the test repository");
        // Ties the event log to this repository, so logText() shows only what the dialog under
        // test logged.
        kestrova::EventLog::instance().openForRepository(repositoryPath);
        host = std::make_unique<RecordingHost>(*repository);
        openDialog();
    }

    ~PassKeyFixture() { kestrova::EventLog::instance().open("", ""); }

    // A fresh dialog on the same repository, as the next "Generate a Passkey" command opens.
    void openDialog()
    {
        // Clearing the message recorder makes each shown() count cover only the newly opened
        // dialog; queued file-chooser answers are not cleared.
        dialogs.clear();
        // Assigning the pointer destroys the previous dialog; the repository, host and recorders
        // carry over, as the invalidation test needs.
        dialog = std::make_unique<PassKeyDlg>(*repository, *host, dialogs, files, volumes);
        dialog->show();
    }

    std::string path(const std::string& name) const { return folder.filePath(QString::fromStdString(name)).toStdString(); }

    QCheckBox* check(int id) const { return findControl<QCheckBox>(dialog.get(), id); }
    QRadioButton* radio(int id) const { return findControl<QRadioButton>(dialog.get(), id); }
    // The path field has no typed helper, so it is looked up by its control id.
    QLineEdit* pathEdit() const { return findControl<QLineEdit>(dialog.get(), 1089); }
    QPushButton* button(int id) const { return findControl<QPushButton>(dialog.get(), id); }
    // Near the left edge: a check box or radio answers only on its mark and its text.
    void click(QAbstractButton* control) const
    {
        // For example, a control 20 pixels high is clicked at (6, 10).
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
    }

    // Fills in the dialog and presses "Generate".
    void generate(const std::string& target, bool andMode, bool invalidate = false, bool hardware = false)
    {
        // Controls are set directly, so only the final click runs the dialog's own handling; id 1
        // is the button whose text is "Generate".
        pathEdit()->setText(QString::fromStdString(target));
        // 1017 is the radio whose text names AND, and 1018 the one that names OR.
        radio(andMode ? 1017 : 1018)->setChecked(true);
        check(1146)->setChecked(invalidate);
        check(1061)->setChecked(hardware);
        click(button(1));
    }

    // The view is copied into a string, so the result stays valid after the temporary PassKey is
    // gone; a key read from the wrong volume comes back as PassKey::ErrorMarker.
    std::string material(const std::string& passKeyPath) const { return std::string(PassKey(volumes).readPassKey(passKeyPath).view()); }

    // What the first-access login makes of the repository file: "" when it opens, else the abort.
    const char* login(const std::string& typed, const std::string& passKeyMaterial) const
    {
        // Opens the file on disk, not the object in memory, so the result shows what the saved
        // identifier and lock flag allow.
        const kestrova::LoginResult result = kestrova::firstAccessLogin(repositoryPath, Cipher::TripleDes, typed, passKeyMaterial);
        if (result.succeeded())
            return "";
        switch (result.abort->kind) {
        case LoginAbort::Kind::WrongPassphrase: return "wrong passphrase";
        case LoginAbort::Kind::WrongPassKey: return "wrong PassKey";
        case LoginAbort::Kind::Failure: break;
        }
        // Any abort that is neither a wrong passphrase nor a wrong PassKey is reported as
        // "failure".
        return "failure";
    }

    // A fresh load from disk, so the checks see what was saved and not the in-memory state, which
    // the dialog may have restored.
    PasswordMap onDisk() const
    {
        PasswordMap stored(repositoryPath, Cipher::TripleDes);
        // Loads and reads the records with the fixture passphrase; a file that cannot be read
        // stops the run through qFatal.
        if (!stored.load(Passphrase).records(Passphrase))
            qFatal("cannot read the test repository back");
        return stored;
    }

    std::string logText() const { return kestrova::EventLog::instance().readAll(); }
};

// One row for each access mode: column "andMode".
void accessModeRows()
{
    // Each test that has a matching _data slot runs once for each row here, reading the row
    // through QFETCH.
    QTest::addColumn<bool>("andMode");
    QTest::newRow("OR") << false;
    QTest::newRow("AND") << true;
}

bool fileExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

}  // namespace

// QTest runs every private slot as a test, and first calls any slot of the same name ending in
// _data to supply its rows.
class PassKeyDlgTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheControlsWithTheRepositorysAccessMode_data() { accessModeRows(); }

    void showsTheControlsWithTheRepositorysAccessMode()
    {
        QFETCH(bool, andMode);
        PassKeyFixture f(andMode);
        // The dialog carries the dialog id that the shared control helpers use to find it.
        QCOMPARE(kestrova::gui::controlId(f.dialog.get()), PassKeyDlg::DialogId);
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Pass Key"));

        const struct {
            int id;
            const char* text;
        } checks[] = {{1061, "Hardware PassKey (USB/Removable devices)"}, {1146, "Invalidate Old PassKeys"}};
        // Both check boxes must exist, have the given text and start unchecked in either access
        // mode.
        for (const auto& expected : checks) {
            QVERIFY(f.check(expected.id));
            QCOMPARE(f.check(expected.id)->text(), QString::fromLatin1(expected.text));
            QVERIFY(!f.check(expected.id)->isChecked());
        }
        QCOMPARE(f.radio(1017)->text(), QStringLiteral("PassKey file AND Passphrase "));
        QCOMPARE(f.radio(1018)->text(), QStringLiteral("PassKey file OR Passphrase "));
        // The radios start from the repository's lock flag: AND when it is set, OR otherwise.
        QCOMPARE(f.radio(1017)->isChecked(), andMode);
        QCOMPARE(f.radio(1018)->isChecked(), !andMode);

        // Labels have no id lookup here, so each expected text is looked for among all label
        // children, and a missing text is named in the failure.
        const QList<QLabel*> labels = f.dialog->findChildren<QLabel*>();
        for (const char* text :
             {"The PassKey file is valid only if it is opened in the device where it is created", "Create PassKey file here:"}) {
            QVERIFY2(std::any_of(labels.begin(), labels.end(),
                                 [&](const QLabel* label) { return label->text() == QString::fromLatin1(text); }),
                     text);
        }

        // The field starts empty and can be typed into, not only filled by "Browse".
        QVERIFY(f.pathEdit()->text().isEmpty());
        QVERIFY(!f.pathEdit()->isReadOnly());
        QCOMPARE(f.button(1022)->text(), QStringLiteral("Browse"));
        QCOMPARE(f.button(1)->text(), QStringLiteral("Generate"));
        // As the default button, "Generate" is the one that Enter presses in a dialog.
        QVERIFY(f.button(1)->isDefault());
        QCOMPARE(f.button(2)->text(), QStringLiteral("Cancel"));

        // The radios exclude each other.
        f.click(f.radio(andMode ? 1018 : 1017));
        // A real click on the other radio must clear the first, which shows the two share one
        // exclusive group.
        QCOMPARE(f.radio(1017)->isChecked(), !andMode);
        QCOMPARE(f.radio(1018)->isChecked(), andMode);
    }

    void browseFillsThePath()
    {
        PassKeyFixture f;
        // The path holds non-ASCII UTF-8 bytes, so comparing through fromUtf8 checks that the
        // chosen name reaches the field unchanged.
        const std::string chosen = "/media/stick/chiave \xc3\xa8.pkf";
        f.files.queuePath(chosen);
        f.click(f.button(1022));
        QCOMPARE(f.files.requests().size(), std::size_t(1));
        const ScriptedFileDialogs::Request& request = f.files.requests()[0];
        // "Browse" must ask for a save location with the pkf filter and default extension, not for
        // an existing file.
        QCOMPARE(request.kind, ScriptedFileDialogs::Kind::Save);
        QCOMPARE(request.filter, QStringLiteral("PassKey Files (*.pkf)|*.pkf|All Files (*.*)|*.*||"));
        QCOMPARE(request.defaultExtension, QStringLiteral("pkf"));
        QCOMPARE(f.pathEdit()->text(), QString::fromUtf8(chosen));

        // A cancelled chooser keeps the file chosen before, and nothing is generated by browsing.
        f.files.queueCancel();
        // The second chooser is cancelled; the earlier path stays and the dialog stays open.
        f.click(f.button(1022));
        QCOMPARE(f.pathEdit()->text(), QString::fromUtf8(chosen));
        QVERIFY(f.dialog->isVisible());
        // Browsing alone never reaches the save preparation.
        QCOMPARE(f.host->preparations, 0);
    }

    void generatedPassKeyOpensTheRepository_data() { accessModeRows(); }

    void generatedPassKeyOpensTheRepository()
    {
        QFETCH(bool, andMode);
        // The fixture starts in the opposite mode, so the test can only pass if the dialog stores
        // the chosen mode.
        PassKeyFixture f(!andMode);  // the dialog changes the mode the repository had
        const std::string identifier = f.repository->identifier();
        const std::string target = f.path("Family.pkf");
        f.files.queuePath(target);
        f.click(f.button(1022));
        // Set after browsing, which fills only the path field.
        f.radio(andMode ? 1017 : 1018)->setChecked(true);
        f.click(f.button(1));

        QVERIFY(!f.dialog->isVisible());
        // A successful generation accepts the dialog, which also hides it.
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        QVERIFY(fileExists(target));
        // The material is the passphrase, then "***ID:", then the repository identifier, which
        // this generation left unchanged.
        QCOMPARE(f.material(target), Passphrase + "***ID:" + identifier);

        // The repository took the mode, kept its identifier, and was saved with the window's tree.
        QCOMPARE(f.repository->lockFlag(), andMode);
        QCOMPARE(f.repository->identifier(), identifier);
        const PasswordMap stored = f.onDisk();
        QCOMPARE(stored.lockFlag(), andMode);
        QCOMPARE(stored.identifier(), identifier);
        // The host's tree on disk proves that the saved file came from the host's save
        // preparation.
        QCOMPARE(stored.treeText(), TreeText);
        QCOMPARE(f.host->preparations, 1);
        QCOMPARE(f.host->finishes, 1);

        // In AND mode the login needs both the passphrase and the key; in OR mode either of them
        // alone opens the file.
        if (andMode) {
            QCOMPARE(f.login(Passphrase, f.material(target)), "");
            QCOMPARE(f.login("", f.material(target)), "wrong passphrase");
            QCOMPARE(f.login(Passphrase, ""), "wrong PassKey");
        } else {
            QCOMPARE(f.login("", f.material(target)), "");
            QCOMPARE(f.login(Passphrase, ""), "");
        }

        QCOMPARE(f.host->statuses, QStringList{QStringLiteral("Passkey generated. Repository Saved.")});
        // The log line is checked after its "] " prefix and up to its CRLF end.
        QVERIFY(f.logText().find("] Passkey generated. Repository Saved.\r\n") != std::string::npos);
        QCOMPARE(f.dialogs.shown().size(), std::size_t(1));
        const DialogMessage& told = f.dialogs.shown()[0].message;
        QCOMPARE(told.icon, kestrova::MessageIcon::Information);
        QCOMPARE(told.caption, QStringLiteral("Kestrova"));
        // The message text is built from lines that depend on the chosen mode and on whether the
        // key is bound to a device.
        QCOMPARE(told.text, QString::fromStdString("Your PassKey file is generated in " + target + "\n" +
                                                   "It is valid on any device\n" +
                                                   "To access to repository at program startup, you must to open "
                                                   "this file " +
                                                   (andMode ? "AND" : "OR") + " enter the passphrase\n"));
    }

    void invalidationLeavesOnlyTheNewPassKeyValid_data()
    {
        QTest::addColumn<bool>("invalidate");
        QTest::newRow("old PassKeys kept") << false;
        QTest::newRow("old PassKeys invalidated") << true;
    }

    // Two keys are generated through two dialogs, one after the other; only the second may
    // invalidate.
    void invalidationLeavesOnlyTheNewPassKeyValid()
    {
        QFETCH(bool, invalidate);
        PassKeyFixture f;
        const std::string first = f.path("first.pkf");
        f.generate(first, false);
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        const std::string identifier = f.repository->identifier();

        f.openDialog();
        const std::string second = f.path("second.pkf");
        f.generate(second, false, invalidate);
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));

        // The identifier changes only when "Invalidate Old PassKeys" is checked, and the new value
        // is saved too.
        QCOMPARE(f.repository->identifier() != identifier, invalidate);
        QCOMPARE(f.onDisk().identifier(), f.repository->identifier());
        // Whether kept or replaced, the identifier is 15 characters long.
        QCOMPARE(f.repository->identifier().size(), std::size_t(15));
        QCOMPARE(f.login("", f.material(second)), "");
        // Material from the first key carries the old identifier, so it fails only once the
        // identifier was replaced.
        QCOMPARE(f.login("", f.material(first)), invalidate ? "wrong PassKey" : "");
        QCOMPARE(f.login(Passphrase, ""), "");
    }

    void hardwarePassKeyOpensOnlyFromItsVolume()
    {
        PassKeyFixture f;
        QVERIFY(QDir(f.folder.path()).mkpath("stick"));
        QVERIFY(QDir(f.folder.path()).mkpath("other"));
        // Two folders with different volume entries, so a copied key can be read from a device
        // other than its own.
        f.volumes.add(f.path("stick"), {"FAT32", 0xABCD1234u, "/media/stick"});
        f.volumes.add(f.path("other"), {"FAT32", 0x11112222u, "/media/other"});

        const std::string bound = f.path("stick/Family.pkf");
        // AND mode, no invalidation, hardware key on the first volume.
        f.generate(bound, true, false, true);
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(f.dialogs.shown().size(), std::size_t(1));
        QCOMPARE(f.dialogs.shown()[0].message.text,
                 QString::fromStdString("Your PassKey file is generated in " + bound +
                                        "\nIt is valid only if it is opened in the device present in /media/stick "
                                        "(FAT32)\nTo access to repository at program startup, you must to open this "
                                        "file AND enter the passphrase\n"));

        // On its own volume the bound key works together with the passphrase.
        QCOMPARE(f.login(Passphrase, f.material(bound)), "");
        const std::string copy = f.path("other/Family.pkf");
        std::filesystem::copy_file(bound, copy);
        // Read from the other volume, the same bytes give the error marker, and the login then
        // rejects the key.
        QCOMPARE(f.material(copy), PassKey::ErrorMarker);
        QCOMPARE(f.login(Passphrase, f.material(copy)), "wrong PassKey");
    }

    // target convention: empty means nothing typed, a leading "=" means typed as it is, anything
    // else is joined to the temporary folder.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("target");  // relative to the temporary folder unless absolute
        QTest::addColumn<bool>("hardware");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("prepared");  // the window was asked to prepare a save
        const QString badName = QStringLiteral("File name seems to be not valid");
        // The first two rows are refused before the save preparation; the later ones only after
        // it, so the window has been asked once.
        QTest::newRow("no file name") << QString() << false << badName << false;
        QTest::newRow("relative name") << QStringLiteral("=Family.pkf") << false << badName << false;
        QTest::newRow("the repository itself") << QStringLiteral("Family.kvf") << false << badName << true;
        QTest::newRow("missing folder") << QStringLiteral("gone/Family.pkf") << false << badName << true;
        QTest::newRow("a folder") << QStringLiteral("keys") << false << badName << true;
        QTest::newRow("a folder name") << QStringLiteral("keys/") << false << badName << true;
        // The keys folder has no volume entry, so a hardware key there cannot be bound.
        QTest::newRow("unreadable volume") << QStringLiteral("keys/Family.pkf") << true
                                           << QStringLiteral("Volume name seems to be not valid") << true;
    }

    void refusalsChangeNothing()
    {
        QFETCH(QString, target);
        QFETCH(bool, hardware);
        QFETCH(QString, message);
        QFETCH(bool, prepared);
        PassKeyFixture f;
        // A real folder without a known volume, used both as a target and for the hardware row.
        QVERIFY(QDir(f.folder.path()).mkpath("keys"));  // a folder without a known volume
        // A byte snapshot of the repository, to prove a refusal rewrites nothing.
        const std::string before = *kestrova::readWholeFile(f.repositoryPath);
        const std::string identifier = f.repository->identifier();

        std::string typed;
        if (target.startsWith('='))
            typed = target.mid(1).toStdString();
        else if (!target.isEmpty())
            typed = f.path(target.toStdString());
        // AND mode with invalidation is asked for, so any partial effect would show as a set lock
        // flag or a new identifier.
        f.generate(typed, true, true, hardware);

        // A refusal keeps the dialog open after one error message.
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.dialogs.shown().size(), std::size_t(1));
        const DialogMessage& told = f.dialogs.shown()[0].message;
        QCOMPARE(told.text, message);
        QCOMPARE(told.icon, kestrova::MessageIcon::Error);
        QCOMPARE(told.caption, QStringLiteral("Kestrova"));
        QCOMPARE(f.host->preparations, prepared ? 1 : 0);

        QCOMPARE(*kestrova::readWholeFile(f.repositoryPath), before);
        QVERIFY(!f.repository->lockFlag());
        QCOMPARE(f.repository->identifier(), identifier);
        QVERIFY(f.host->statuses.isEmpty());
        QVERIFY(f.logText().empty());
        // Only the repository file may remain in the folder, and the keys folder must stay empty.
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("Family.kvf")});  // no PassKey left anywhere
        QVERIFY(QDir(f.folder.path() + "/keys").isEmpty());
    }

    void failedSaveRemovesThePassKeyAndRestoresTheRepository()
    {
        PassKeyFixture f;
        const std::string identifier = f.repository->identifier();
        // The repository's folder is gone, so it cannot be saved.
        f.repository->setPathAndCipher(f.path("gone/Family.kvf"), Cipher::TripleDes);
        // The target folder exists, so only the repository save can fail.
        const std::string target = f.path("Family.pkf");
        f.generate(target, true, true);

        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.dialogs.shown().size(), std::size_t(1));
        const DialogMessage& told = f.dialogs.shown()[0].message;
        // A failed save has its own message and caption, unlike the refusals.
        QCOMPARE(told.text, QStringLiteral("Save Error : check file path"));
        QCOMPARE(told.caption, QStringLiteral("Error"));
        QCOMPARE(told.icon, kestrova::MessageIcon::Error);
        // The key written before the save must be removed again, and the mode and identifier
        // returned to their earlier values.
        QVERIFY(!fileExists(target));
        QVERIFY(!f.repository->lockFlag());
        QCOMPARE(f.repository->identifier(), identifier);
        QVERIFY(f.host->statuses.isEmpty());
    }

    // Runs the dialog modally: the zero-delay timer fires inside exec()'s event loop, fills in the
    // controls, then clicks button 2, "Cancel".
    void cancelChangesNothing()
    {
        PassKeyFixture f;
        const std::string before = *kestrova::readWholeFile(f.repositoryPath);
        f.dialog->hide();
        QTimer::singleShot(0, f.dialog.get(), [&f] {
            f.pathEdit()->setText(QString::fromStdString(f.path("Family.pkf")));
            f.check(1146)->setChecked(true);
            f.click(f.radio(1017));
            f.click(f.button(2));
        });
        // Cancel rejects, and neither the file, the repository bytes, the lock flag nor the host
        // may show any change.
        QCOMPARE(f.dialog->exec(), int(QDialog::Rejected));
        QVERIFY(!fileExists(f.path("Family.pkf")));
        QCOMPARE(*kestrova::readWholeFile(f.repositoryPath), before);
        QVERIFY(!f.repository->lockFlag());
        QVERIFY(f.dialogs.shown().empty());
        QCOMPARE(f.host->preparations, 0);
    }

    void italianMessagesAreJoinedFromTranslatedParts()
    {
        // The marker library is copied from the lang folder beside the test binary into its own
        // folder, and that folder is loaded as the language.
        QTemporaryDir markerFolder;
        const QString marker = QCoreApplication::applicationDirPath() + "/../lang/" +
                               QString::fromLatin1(kestrova::MarkerLibraryFileName);
        QVERIFY2(QFile::copy(marker, markerFolder.filePath(kestrova::MarkerLibraryFileName)), qPrintable(marker));
        QVERIFY(kestrova::loadLanguage(markerFolder.path().toStdString()));
        struct EnglishAgain {
            // Runs on any exit from the test, including the early return of a failed check, and
            // loads from an empty temporary folder.
            ~EnglishAgain()
            {
                QTemporaryDir english;
                kestrova::loadLanguage(english.path().toStdString());
            }
        } englishAgain;

        // Created after the language is loaded, so the dialog builds its texts in that language.
        PassKeyFixture f;
        QVERIFY(QDir(f.folder.path()).mkpath("stick"));
        f.volumes.add(f.path("stick"), {"FAT32", 0xABCD1234u, "/media/stick"});

        // An empty path is refused with the translated file-name message.
        f.generate("", false);
        QCOMPARE(f.dialogs.shown().back().message.text, QStringLiteral("Il nome del file non sembra valido"));

        const std::string bound = f.path("stick/Family.pkf");
        // OR mode with a hardware key, so the translated message must join the device line and the
        // OR line.
        f.generate(bound, false, false, true);
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        QCOMPARE(f.dialogs.shown().back().message.text,
                 QString::fromUtf8("Il tuo file PassKey \xc3\xa8 stato generato in ") + QString::fromStdString(bound) +
                     QString::fromUtf8("\n\xc3\x88 valido solo se viene aperto dal dispositivo presente in "
                                       "/media/stick (FAT32)\n"
                                       "Per accedere al repository all'avvio del programma devi aprire questo file O "
                                       "inserire la passphrase\n"));
        // Status and log use the translated text, and the log keeps its "] " prefix and CRLF end.
        QCOMPARE(f.host->statuses, QStringList{QStringLiteral("PassKey generata. Repository salvato.")});
        QVERIFY(f.logText().find("] PassKey generata. Repository salvato.\r\n") != std::string::npos);
    }
};

// QTEST_MAIN supplies main and the application object; the included moc file is needed because
// this Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(PassKeyDlgTest)
#include "PassKeyDlgTest.moc"
