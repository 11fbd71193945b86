// The main window in Italian: with the language marker library beside the program, the texts the
// window produces (tooltips, log lines, warnings, messages, balloons) are Italian, while the
// dialog's own labels stay English.
#include "MainWindowFixture.h"

#include "app/EntryForm.h"
#include "app/MainWindowIds.h"
#include "app/MainWindowUi.h"
#include "app/QtTexts.h"
#include "controls/CButtonST.h"
#include "controls/CColorEdit.h"
#include "controls/CColorStatic.h"
#include "controls/CComboBoxBold.h"
#include "repository/Login.h"
#include "settings/Translation.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QCoreApplication>
#include <QFile>
#include <QTest>

using namespace main_window_test;
using kestrova::app::ProcessExitRequested;
namespace button_id = kestrova::app::button_id;
namespace command_id = kestrova::app::command_id;

namespace {

// One entry reused by every test in this class.
const TestEntry Mail{"Mail", {"ann", "pw1", "", "https://mail.example.org", "", ""}, "Email", 3};

// Where the build puts the marker library: lang/ beside the folder of the test programs.
QString builtMarkerLibrary()
{
    // applicationDirPath is the test program's folder, so the path climbs one level to reach
    // lang/.
    return QCoreApplication::applicationDirPath() + "/../lang/" + QString::fromLatin1(kestrova::MarkerLibraryFileName);
}

}  // namespace

class ItalianTextsTest : public QObject {
    Q_OBJECT

private slots:
    // The marker library is copied into a fresh temporary folder, and that folder is passed to
    // loadLanguage, so every test in this class runs in Italian. QVERIFY2 prints the source path
    // if the copy fails, for example when the library was not built.
    void initTestCase()
    {
        // A program folder of its own with the marker beside the program selects Italian.
        QVERIFY(markerFolder_.isValid());
        QVERIFY2(QFile::copy(builtMarkerLibrary(), markerFolder_.filePath(kestrova::MarkerLibraryFileName)),
                 qPrintable(builtMarkerLibrary()));
        QVERIFY(kestrova::loadLanguage(markerFolder_.path().toStdString()));
    }

    // Loading from an empty temporary folder, which holds no marker library, returns to English so
    // the language does not stay Italian after the class ends.
    void cleanupTestCase()
    {
        QTemporaryDir english;
        kestrova::loadLanguage(english.path().toStdString());
    }

    void tooltipsAndLogLinesAreItalianAndLabelsStayEnglish()
    {
        MainWindowFixture f;
        const std::string repository = f.makeRepository("Family.kvf", "secret", {Mail}, {"Mail"});
        QVERIFY(f.startWith(repository, "secret"));
        CVelmoraDlg& window = *f.window;
        auto& ui = window.ui();

        // Tooltips come from the translation, while label 1171 and the Edit check box keep the
        // dialog's English texts.
        QCOMPARE(ui.button(button_id::CopyUsername)->toolTip(), QStringLiteral("Copia Nome Utente negli Appunti"));
        QCOMPARE(ui.button(button_id::Help)->toolTip(), QStringLiteral("Guida"));
        QCOMPARE(ui.button(button_id::SoftKeyboard)->toolTip(), QStringLiteral("Tastiera Virtuale"));
        QCOMPARE(ui.labels.at(1171)->text(), QStringLiteral("Kestrova File :"));
        QCOMPARE(ui.editCheck->text(), QStringLiteral("Edit"));
        // The template's first favourite stays as the template has it.
        QCOMPARE(ui.favourites->itemText(0), QStringLiteral("New Application"));
        // The balloon after the first login is the one text left in English.
        QCOMPARE(window.tray().lastBalloon()->text, QStringLiteral("Status: Unlocked"));
        // The start-up log line must appear in Italian, with the space before the CR LF ending as
        // the log writes it.
        QVERIFY(MainWindowFixture::logOf(repository).find("] AVVIO: Kestrova avviato correttamente \r\n") !=
                std::string::npos);

        window.pressButton(button_id::NewApplication);
        QCOMPARE(ui.status->text(), QStringLiteral("Nuova Applicazione"));

        // The repository information message is built from the repository path and its counts, so
        // one entry gives "Voci: 1".
        window.runCommand(command_id::RepositoryInfo);
        QCOMPARE(f.dialogs.shown().back().message.text,
                 QString::fromStdString("Informazioni sul Repository\n\n Percorso:" + repository +
                                        "\n Voci: 1\n Blocco di Accesso con PassKey: No\n Algoritmo di Crittografia: "
                                        "TripleDES (128 bit keys)"));

        // AskPassphraseTime 0: the closed window locks at once.
        window.close();
        QCOMPARE(ui.status->text(), QStringLiteral("Stato: Bloccato"));
    }

    // Qt's own standard buttons speak Italian too (Debian's Qt translations).
    void messageBoxButtonsAreItalian()
    {
        // installQtTexts(true) must succeed in loading Qt's own translations, or the test fails
        // before any box opens.
        QVERIFY(kestrova::app::installQtTexts(true));
        kestrova::app::MessageBoxDialogs dialogs;
        QStringList buttons;
        // Runs once the message box's modal loop is going. It records every button's text and then
        // clicks No, so askYesNo returns.
        QTimer::singleShot(0, [&buttons] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // qFatal is used here because a failed QVERIFY would only leave this lambda without
            // clicking, and askYesNo would then never return.
            if (!box)
                qFatal("no message box is open");
            for (const QAbstractButton* button : box->buttons())
                buttons << button->text();
            box->button(QMessageBox::No)->click();
        });
        QCOMPARE(dialogs.askYesNo(QStringLiteral("Vuoi davvero uscire?")), DialogAnswer::No);
        // Sorted so the comparison does not depend on the order in which buttons() lists them.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("&No"), QStringLiteral("&S\u00ec")}));
    }

    void expiryWarningsAreItalian()
    {
        // Each case sets the entry's expiry relative to the fixture's fixed clock. Three days and
        // an hour ahead gives the warning with 3 days, a minute ahead gives today, and a minute
        // past gives expired.
        const struct {
            qint64 secondsAhead;
            const char* warning;
        } cases[] = {
            {3 * 86400 + 3600, "SCADE TRA 3 GIORNI"},
            {60, "SCADE OGGI"},
            {-60, "SCADUTA"},
        };
        // Each case gets a fresh fixture and repository, because the expiry is stored in the entry
        // when the repository is made.
        for (const auto& c : cases) {
            TestEntry entry = Mail;
            entry.values.expiration = expiryText(MainWindowFixture::FixedNow + c.secondsAhead);
            MainWindowFixture f;
            QVERIFY(f.startWith(f.makeRepository("Family.kvf", "secret", {entry}), "secret"));
            f.window->form().showEntry(QStringLiteral("Mail"));
            QCOMPARE(f.window->ui().expiryWarning->text(), QString::fromLatin1(c.warning));
        }
    }

    void aRefusedPassKeyIsToldAndLoggedInItalian()
    {
        MainWindowFixture f;
        const std::string repository = f.makeRepository("Family.kvf", "secret", {Mail});
        // The PassKey file uses the repository's passphrase but the identifier "000000000000000",
        // and the login refuses it.
        const std::string passKey = f.makePassKey("Old.pkf", "secret", "000000000000000");
        f.setOption("FilePath", repository);
        CVelmoraDlg& window = f.makeWindow();
        f.answerLogin("", passKey);
        // initialise throws ProcessExitRequested instead of ending the process, and the fixture
        // records the exit code -2.
        QVERIFY_THROWS_EXCEPTION(ProcessExitRequested, window.initialise());
        QCOMPARE(f.exits.codes(), std::vector<int>{-2});
        QCOMPARE(f.dialogs.shown().back().message.text, QStringLiteral("PassKey sbagliata. Terminazione Programma."));
        const std::string log = MainWindowFixture::logOf(repository);
        // QVERIFY2 prints the whole log if the Italian failed-access line, which quotes the
        // PassKey identifier, is missing.
        QVERIFY2(log.find("] * ATTENZIONE: Tentativo di accesso fallito (primo accesso) a questo repository con la "
                          "PassKey \"000000000000000\"\r\n") != std::string::npos,
                 log.c_str());
    }

    void theHiddenStartupLoginIsAnnouncedInItalian()
    {
        MainWindowFixture f;
        // With a tray available, the timer below fires inside the login run that initialise
        // starts.
        f.trayAvailable = true;
        f.setOption("FilePath", f.makeRepository("Family.kvf", "secret", {Mail}));
        CVelmoraDlg& window = f.makeWindow();
        QString balloon;
        // Fires the start-up login timer by hand while the login waits, reads the balloon it
        // produced, and then asks for the window to be shown.
        QTimer::singleShot(0, [&] {
            window.onStartupLoginTimer();
            balloon = window.tray().lastBalloon()->text;
            window.onShowRequested();
        });
        f.answerLogin("secret");
        QVERIFY(window.initialise());
        QCOMPARE(balloon, QStringLiteral("Stato: Bloccato"));
    }

    void theEditModeMessageIsItalian()
    {
        MainWindowFixture f;
        QVERIFY(f.startWith(f.makeRepository("Family.kvf", "secret", {Mail}), "secret"));
        f.window->form().showEntry(QStringLiteral("Mail"));
        // The form shows Mail but edit mode is off, so setting a password from another window is
        // refused with the Italian message.
        f.window->setPasswordFromOtherWindow("x");
        QCOMPARE(f.dialogs.shown().back().message.text,
                 QString::fromUtf8("Spiacente, non sei in Modalità Modifica. Seleziona \"Edit\"."));
    }

private:
    QTemporaryDir markerFolder_;
};

QTEST_MAIN(ItalianTextsTest)
#include "ItalianTextsTest.moc"
