// OK on the options sheet, taken over into a real settings record over a temporary settings file
// and a real repository: every value the pages hold reaches the record and the file, the form
// filler is registered on every OK, a new cipher and changed PassKeys reach the repository, and
// the status line tells what happened, its parts run together. Without a repository nothing is
// saved.
#include "TemporarySettings.h"

#include "controls/ControlId.h"
#include "repository/Encrypt.h"
#include "repository/FileIO.h"
#include "repository/PasswordMap.h"
#include "repository/XChaChaForm.h"
#include "settings/Translation.h"
#include "settings/gui/COptionsPassKeys.h"
#include "settings/gui/COptionsPropSheet.h"
#include "settings/gui/OptionsTakeover.h"
#include "support/qt/RecordingOptionsHost.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <memory>

using kestrova::Cipher;
using kestrova::PasswordMap;
using kestrova::RegistryInit;
using kestrova::XChaChaForm;
using kestrova::gui::COptionsPropSheet;
using kestrova::gui::CTreePropSheet;
using kestrova::gui::findControl;
using kestrova::gui::OptionsOutcome;

namespace {

// Page indexes in tree order, as setActivePage and page() take them.
enum Page { Preferences, TrayIcon, Security, AutoBackup, PassKeys, WebAutoFiller, Encryption };

// The one phrase both locks the repository and reopens every file it writes.
const std::string Passphrase = "correct horse";

// Works over a real repository file inside the temporary folder. Passing false builds the sheet
// with a null repository instead.
struct TakeoverFixture {
    explicit TakeoverFixture(bool withRepository = true) : withRepository(withRepository)
    {
        repository.setPassphrase(Passphrase);
        // The save hook reaches this fixture's repository through this, so the fixture must stay
        // where it was built. Tests replace the hook to make saving fail.
        host.saveRepository = [this] { return repository.save(); };
    }

    // The sheet over the settings as they are now, shown.
    COptionsPropSheet& open()
    {
        // Each call builds a fresh sheet over the record as it stands and drops any earlier one. A
        // second open() therefore starts from values an earlier OK took over.
        sheet = std::make_unique<COptionsPropSheet>(*temp.settings, withRepository ? &repository : nullptr, host,
                                                    reporter);
        sheet->show();
        return *sheet;
    }

    void click(Page page, int id)
    {
        // Activating first opens and fills the page. A click made before that would be overwritten
        // by the fill, and a page that was never opened is not read back on OK.
        sheet->setActivePage(page);
        findControl<QAbstractButton>(sheet->page(page), id)->click();
    }
    void type(Page page, int id, const QString& text)
    {
        sheet->setActivePage(page);
        findControl<QLineEdit>(sheet->page(page), id)->setText(text);
    }
    OptionsOutcome ok()
    {
        // OK makes the sheet read its opened pages back. Only after that does takeOverOptions move
        // the values into the record, save them and call the host.
        sheet->button(CTreePropSheet::OkButton)->click();
        return kestrova::gui::takeOverOptions(*sheet, *temp.settings, host);
    }

    TemporarySettings temp;
    bool withRepository;
    // Built from temp, so temp must be declared above it. It starts as TripleDes, and clicking
    // 1018 on the Encryption page moves it to Aes.
    PasswordMap repository{temp.path("vault.kvf"), Cipher::TripleDes};
    // Taken once, before any page acts, so tests can show that the identifier was replaced.
    const std::string identifier = repository.identifier();
    RecordingOptionsHost host;
    kestrova::CollectingReporter reporter;
    std::unique_ptr<COptionsPropSheet> sheet;
};

// Every stored field of two records, one line each, for comparing them whole.
QStringList storedFields(const RegistryInit& s)
{
    // One line per field, so a list comparison names the field that differs. Booleans print as 1
    // or 0, as the expected lists show.
    return {QString("AskPassphraseTime %1").arg(s.AskPassphraseTime),
            QString("EmptyClipboard %1").arg(s.EmptyClipboard),
            QString("LoadOnStartup %1").arg(s.LoadOnStartup),
            QString("TopMostWindow %1").arg(s.TopMostWindow),
            QString("ForceExplorer %1").arg(s.ForceExplorer),
            QString("FilePath ") + QString::fromStdString(s.filePath()),
            QString("AntiClipMethod %1").arg(s.AntiClipMethod),
            QString("HideUsernames %1").arg(s.HideUsernames),
            QString("HideOnEditMode %1").arg(s.HideOnEditMode),
            QString("InactivityTimer %1").arg(s.InactivityTimer),
            QString("NumBackups %1").arg(s.NumBackups),
            QString("BackupPath ") + QString::fromStdString(s.backupPath()),
            QString("ActivateIEFiller %1").arg(s.ActivateIEFiller),
            QString("EncryptionType %1").arg(s.EncryptionType),
            QString("LockOnDesktopLock %1").arg(s.LockOnDesktopLock)};
}

QString builtMarkerLibrary()
{
    // The library is taken from a lang folder beside the test binary's folder.
    return QCoreApplication::applicationDirPath() + "/../lang/" + QString::fromLatin1(kestrova::MarkerLibraryFileName);
}

}  // namespace

class OptionsTakeoverTest : public QObject {
    Q_OBJECT

private slots:
    void okWithoutChangesKeepsEveryValueAndSavesIt()
    {
        TakeoverFixture f;
        RegistryInit& s = *f.temp.settings;
        // NeverLockInTray and the zero timer and backup count check that edge values survive a
        // round trip unchanged.
        s.AskPassphraseTime = RegistryInit::NeverLockInTray;
        s.EmptyClipboard = 0;
        s.LoadOnStartup = true;
        s.TopMostWindow = true;
        s.ForceExplorer = 1;
        s.setFilePath("/home/u/vault.kvf");
        s.AntiClipMethod = false;
        s.HideUsernames = true;
        s.HideOnEditMode = true;
        s.InactivityTimer = 0;
        s.NumBackups = 0;
        s.setBackupPath("/srv/backups");
        s.ActivateIEFiller = true;
        s.EncryptionType = 1;
        s.LockOnDesktopLock = false;
        // The repository is set to Aes alongside EncryptionType 1, the pair the sealed-form data
        // calls AES, so OK sees no cipher change.
        f.repository.setPathAndCipher(f.repository.filePath(), Cipher::Aes);
        const QStringList before = storedFields(s);

        f.open();
        // Only Preferences has opened; the other pages hand back what they were given.
        const OptionsOutcome outcome = f.ok();
        // The fifteen fields match both in memory and after reloading from disk.
        QCOMPARE(storedFields(s), before);
        QCOMPARE(storedFields(*f.temp.reloaded()), before);
        QCOMPARE(outcome.status, QStringLiteral("Options saved."));
        QVERIFY(outcome.settingsSaved);
        QVERIFY(!outcome.cipherChanged);
        QVERIFY(!outcome.repositorySaved);
        // ActivateIEFiller is on, so the host is asked only to register the filler, and no
        // repository save is requested.
        QCOMPARE(f.host.calls, std::vector<std::string>{"register"});
    }

    void everyChangeOnThePagesReachesTheSettingsFile()
    {
        TakeoverFixture f;
        f.open();
        f.click(Preferences, 1125);
        f.click(Preferences, 1126);
        f.click(Preferences, 1127);
        f.type(Preferences, 1084, QStringLiteral("/home/u/Vault/main.kvf"));
        f.click(TrayIcon, 1123);  // the INI default locks at once: Always is cleared
        f.type(TrayIcon, 1066, QStringLiteral("45"));
        // Each of the five Security boxes is toggled once from its value in a fresh record.
        for (int id : {1069, 1070, 1071, 1072, 1074})
            f.click(Security, id);
        // Typed values above the page's range are capped on the way in: 5000 comes back as
        // InactivityTimer 3600, and 150 as NumBackups 99.
        f.type(Security, 1089, QStringLiteral("5000"));
        f.type(AutoBackup, 1130, QStringLiteral("150"));
        f.type(AutoBackup, 1089, QStringLiteral("/srv/backups"));
        f.click(WebAutoFiller, 1061);
        f.click(Encryption, 1018);
        const OptionsOutcome outcome = f.ok();

        const QStringList expected{"AskPassphraseTime 45",  "EmptyClipboard 0",
                                   "LoadOnStartup 1",        "TopMostWindow 1",
                                   "ForceExplorer 1",        "FilePath /home/u/Vault/main.kvf",
                                   "AntiClipMethod 0",       "HideUsernames 1",
                                   "HideOnEditMode 1",       "InactivityTimer 3600",
                                   "NumBackups 99",          "BackupPath /srv/backups",
                                   "ActivateIEFiller 1",     "EncryptionType 1",
                                   "LockOnDesktopLock 0"};
        QCOMPARE(storedFields(*f.temp.settings), expected);
        QCOMPARE(storedFields(*f.temp.reloaded()), expected);
        // Clicking 1061 turned ActivateIEFiller on, so the host is told to register the filler.
        QCOMPARE(f.host.calls, std::vector<std::string>{"register"});
        QVERIFY(outcome.cipherChanged);
        // Only the repository in memory changed cipher. The status parts are run together with no
        // space between them.
        QVERIFY(f.repository.cipher() == Cipher::Aes);
        QCOMPARE(outcome.status, QStringLiteral("Encryption type is changed.Options saved."));
    }

    void theStatusTellsWhatHappened_data()
    {
        QTest::addColumn<bool>("newCipher");
        QTest::addColumn<bool>("invalidate");
        QTest::addColumn<bool>("saveSucceeds");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("repositorySaved");

        // Only a successful repository save adds the PassKeys part and sets repositorySaved. In
        // the last row the save fails, which drops that part but keeps the cipher part.
        QTest::newRow("nothing changed") << false << false << true << "Options saved." << false;
        QTest::newRow("new cipher") << true << false << true << "Encryption type is changed.Options saved." << false;
        QTest::newRow("PassKeys invalidated")
            << false << true << true << "PassKeys invalidation: Repository Saved.Options saved." << true;
        QTest::newRow("both") << true << true << true
                              << "Encryption type is changed.PassKeys invalidation: Repository Saved.Options saved."
                              << true;
        QTest::newRow("the repository could not be saved")
            << true << true << false << "Encryption type is changed.Options saved." << false;
    }

    void theStatusTellsWhatHappened()
    {
        QFETCH(bool, newCipher);
        QFETCH(bool, invalidate);
        QFETCH(bool, saveSucceeds);
        TakeoverFixture f;
        // The hook is replaced before open(), so OK calls the failing hook.
        if (!saveSucceeds)
            f.host.saveRepository = [] { return false; };
        f.open();
        if (newCipher)
            f.click(Encryption, 1018);
        if (invalidate) {
            // The single queued answer says yes to the question that clicking 1147 asks.
            f.host.answers = {true};
            f.click(PassKeys, 1147);
        }
        const OptionsOutcome outcome = f.ok();
        QTEST(outcome.status, "status");
        QTEST(outcome.repositorySaved, "repositorySaved");
        QCOMPARE(outcome.cipherChanged, newCipher);
        // The default record leaves the filler off, so every OK starts with unregister. A backup
        // and save is requested only after invalidation, and it is recorded even when the save
        // fails.
        std::vector<std::string> calls{"unregister"};
        if (invalidate)
            calls.push_back("backup and save");
        QCOMPARE(f.host.calls, calls);
    }

    void theInvalidationAndTheNewCipherReachTheDisk()
    {
        TakeoverFixture f;
        f.open();
        f.host.answers = {true};
        f.click(PassKeys, 1147);
        f.click(Encryption, 1018);
        QVERIFY(f.ok().repositorySaved);

        // A fresh map reads the file with Aes and the passphrase. Its identifier is the new one,
        // not the one captured at the start, so both changes reached the disk.
        PasswordMap reread(f.repository.filePath(), Cipher::Aes);
        QVERIFY(reread.load(Passphrase).records(Passphrase));
        QCOMPARE(reread.identifier(), f.repository.identifier());
        QVERIFY(reread.identifier() != f.identifier);
    }

    void toTheSealedFormAndBackEachSaveWritesTheChosenForm_data()
    {
        QTest::addColumn<int>("older");
        QTest::addColumn<int>("olderRadio");
        QTest::newRow("TripleDES") << 0 << 1017;
        QTest::newRow("AES") << 1 << 1018;
    }

    void toTheSealedFormAndBackEachSaveWritesTheChosenForm()
    {
        QFETCH(int, older);
        QFETCH(int, olderRadio);
        // cipherFromStored maps the stored number to the cipher that writes the starting file.
        const Cipher olderCipher = kestrova::cipherFromStored(older);
        TakeoverFixture f;
        const std::string path = f.repository.filePath();
        // Record and repository agree, so the first OK sees only the switch to the sealed form.
        f.temp.settings->EncryptionType = older;
        f.repository.setPathAndCipher(path, olderCipher);
        f.repository.addApplication("Mail", {"bob", "pw1", "", "", "", ""});
        QVERIFY(f.repository.save());
        // recognises judges from the file's bytes alone whether the sealed form was written.
        const auto isSealed = [&path] { return XChaChaForm::recognises(kestrova::readWholeFile(path).value_or("")); };
        QVERIFY(!isSealed());

        // To the sealed form: the next save writes it, and it opens whatever cipher is configured.
        f.open();
        f.click(Encryption, 1019);
        // OK reports the change and stores 2, but the file itself changes only at the save below.
        QVERIFY(f.ok().cipherChanged);
        QCOMPARE(f.temp.settings->EncryptionType, 2);
        QVERIFY(f.repository.save());
        QVERIFY(isSealed());
        PasswordMap sealed(path, olderCipher);
        QVERIFY(sealed.load(Passphrase).records(Passphrase));
        QCOMPARE(sealed.getApplication("Mail").password, std::string("pw1"));

        // And back: the older form again, which the sealed form no longer takes for its own.
        f.open();
        // The reopened sheet starts from EncryptionType 2, so clicking the older radio is a change
        // again.
        f.click(Encryption, olderRadio);
        QVERIFY(f.ok().cipherChanged);
        QCOMPARE(f.temp.settings->EncryptionType, older);
        QVERIFY(f.repository.save());
        QVERIFY(!isSealed());
        PasswordMap reread(path, olderCipher);
        QVERIFY(reread.load(Passphrase).records(Passphrase));
        QCOMPARE(reread.getApplication("Mail").password, std::string("pw1"));
        PasswordMap expectingSealed(path, Cipher::XChaCha);
        // A map that expects the sealed form fails with DecryptionError on the older file.
        QVERIFY_THROWS_EXCEPTION(kestrova::DecryptionError, expectingSealed.load(Passphrase));
    }

    void withoutARepositoryTheValuesHoldForTheRunButNothingIsSaved()
    {
        TakeoverFixture f(false);
        f.open();
        f.click(TrayIcon, 1123);  // Always cleared, so that Never can be set
        f.click(TrayIcon, 1124);
        f.click(Encryption, 1018);
        const OptionsOutcome outcome = f.ok();

        // The record keeps the chosen values for the rest of the run.
        QCOMPARE(f.temp.settings->AskPassphraseTime, RegistryInit::NeverLockInTray);
        QCOMPARE(f.temp.settings->EncryptionType, 1);
        // No ini file is created and the status stays empty. cipherChanged stays false despite the
        // new EncryptionType, since there is no repository to change.
        QVERIFY(!std::filesystem::exists(f.temp.iniFile()));
        QVERIFY(outcome.status.isEmpty());
        QVERIFY(!outcome.settingsSaved);
        QVERIFY(!outcome.cipherChanged);
        // The filler is off, so the host is still told to unregister it.
        QCOMPARE(f.host.calls, std::vector<std::string>{"unregister"});
    }

    // Last: the language stays Italian for the rest of the process.
    void producedTextsAreItalianWithTheMarker()
    {
        QTemporaryDir programFolder;
        // The library is copied into a temporary program folder, and loadLanguage loads it from
        // there.
        QVERIFY(QFile::copy(builtMarkerLibrary(), programFolder.filePath(kestrova::MarkerLibraryFileName)));
        QVERIFY(kestrova::loadLanguage(programFolder.path().toStdString()));

        TakeoverFixture f;
        COptionsPropSheet& sheet = f.open();
        // The window title passes through the language, while the layout's captions and button
        // texts do not.
        QCOMPARE(sheet.windowTitle(), QStringLiteral("Opzioni"));
        // The layout's own texts stay English.
        QCOMPARE(sheet.tree()->topLevelItem(0)->text(0), QStringLiteral("Preferences"));
        QCOMPARE(sheet.button(CTreePropSheet::OkButton)->text(), QStringLiteral("OK"));

        f.host.answers = {true};
        f.click(PassKeys, 1147);
        QCOMPARE(f.host.questions.size(), 1);
        // The invalidation prompt is also translated, so it no longer matches the English text.
        QVERIFY(f.host.questions[0] != QStringLiteral("Are you sure that you want to invalidate all old PassKeys?"));
        f.click(Encryption, 1018);
        // The three status parts come out translated, in the same order and still run together.
        QCOMPARE(f.ok().status, QString::fromUtf8("Il tipo di crittografia \xC3\xA8 cambiato."
                                                  "Invalidazione delle PassKey: Repository salvato."
                                                  "Opzioni salvate."));
    }
};

QTEST_MAIN(OptionsTakeoverTest)
#include "OptionsTakeoverTest.moc"
