// The soft keyboard and the passphrase change (dialog 195), against a recording main window.
#include "app/CSoftKeyBoardDlg.h"
#include "app/SoftKeys.h"
#include "app/UserDialogs.h"
#include "controls/ControlId.h"
#include "repository/EventLog.h"
#include "settings/Translation.h"
#include "support/qt/ScriptedDialogs.h"
#include "tools/gui/CSecureEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

using namespace kestrova::app;
using kestrova::EventLog;
using kestrova::MessageIcon;
using kestrova::gui::CSecureEdit;
using kestrova::gui::findControl;

namespace {

// The main window as the dialog sees it: a passphrase, a save that can be made to fail, and a
// record of every call.
class RecordingHost : public SoftKeyboardHost {
public:
    // The dialog compares the typed old passphrase against this value.
    // newRepositorySkipsTheOldPassphrase clears it, and the dialog then starts already past the
    // old-passphrase step.
    std::string passphrase;
    // When false, saveWithPassphrase still records the attempt but returns false and leaves
    // passphrase as it was. failedSaveIsNotAnnouncedAsAChange relies on this.
    bool saveSucceeds = true;
    // Every passphrase handed to saveWithPassphrase, successful or not, in call order.
    std::vector<std::string> saves;
    // Each password the dialog asked the host to rate. The new-passphrase step adds one entry per
    // accepted candidate.
    std::vector<std::string> strengthShown;
    // Counts the calls to hideStrength. The cases expect exactly 1 each time a change run ends: by
    // save, by failed save, by mismatch or by cancel.
    int strengthHidden = 0;
    // What the "Copy" button (id 1009) handed over, one entry per press.
    std::vector<std::string> passwordsSet;

    kestrova::SecureBuffer repositoryPassphrase() const override { return passphrase; }
    bool saveWithPassphrase(std::string_view newPassphrase) override
    {
        // Recorded before the outcome is checked, so a failed save is counted as well.
        saves.emplace_back(newPassphrase);
        // Only a successful save replaces the passphrase. This lets the mismatch and failure cases
        // check that "old secret" is still in place.
        if (saveSucceeds)
            passphrase = newPassphrase;
        return saveSucceeds;
    }
    void showStrengthFor(const std::string& password) override { strengthShown.push_back(password); }
    void hideStrength() override { ++strengthHidden; }
    void setPasswordFromOtherWindow(const std::string& password) override { passwordsSet.push_back(password); }
};

QAbstractButton* button(const QObject* dialog, int id)
{
    // A missing id ends the run through qFatal with the id in the message. Callers can then
    // dereference the result without checking for null.
    auto* found = findControl<QAbstractButton>(dialog, id);
    if (!found)
        qFatal("no button %d", id);
    return found;
}

// The log lines' messages (what follows "] " on each line).
std::vector<std::string> logMessages()
{
    std::vector<std::string> messages;
    // Reads the same EventLog singleton the dialog writes to. SoftKeyboard points it at a file of
    // its own, so this holds only the current case's lines.
    const std::string text = EventLog::instance().readAll();
    std::size_t start = 0;
    // Splits on CRLF. For "[t] A\r\n": end is 5, the line is "[t] A", and the message is "A".
    // start then becomes 7, which equals the size, so a trailing CRLF adds no empty entry. An
    // empty log yields an empty vector, and the cases treat that as "nothing logged".
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        // When no CRLF is left, end is npos. substr then takes the rest of the text, which covers
        // a last line without a terminator.
        const std::string line = text.substr(start, end - start);
        const std::size_t body = line.find("] ");
        // A line without "] " is kept whole rather than dropped.
        messages.push_back(body == std::string::npos ? line : line.substr(body + 2));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return messages;
}

// Declaration order matters. The dialog is built last from dialogs, host and mainWindow, so those
// exist before it. Because members are destroyed in reverse order, they also outlive it.
struct SoftKeyboard {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    RecordingHost host;
    QWidget mainWindow;
    // &mainWindow is passed in as the dialog's parent widget.
    CSoftKeyBoardDlg dialog{dialogs, host, &mainWindow};

    SoftKeyboard()
    {
        // Each fixture opens the log inside its own temporary folder, so every case starts with an
        // empty log.
        EventLog::instance().open(folder.filePath("repository.kvl").toStdString(), EventLog::Passphrase);
        // This is the correct old passphrase the cases type. Any other text fails the
        // old-passphrase check.
        host.passphrase = "old secret";
    }
    // The destructor body runs before the members are destroyed. The log is therefore reopened
    // with an empty path while the temporary folder still exists.
    ~SoftKeyboard() { EventLog::instance().open("", EventLog::Passphrase); }

    // Looked up by control id on every call, rather than cached.
    CSecureEdit* edit() const { return findControl<CSecureEdit>(&dialog, 1127); }
    QCheckBox* noKeyboard() const { return findControl<QCheckBox>(&dialog, 1126); }

    void startChange()
    {
        // Calling this again after the dialog has closed starts a new run. The retry cases use it
        // to show that a new run begins at the old-passphrase step.
        dialog.setMode(CSoftKeyBoardDlg::Mode::PassphraseChange);
        dialog.show();
    }
    // Types `text` with the physical keyboard and presses OK.
    void enter(const QString& text)
    {
        // The box starts checked, which keeps the edit read-only. Clicking only when it is checked
        // means a second enter() does not switch it back on.
        if (noKeyboard()->isChecked())
            noKeyboard()->click();
        edit()->setFocus();
        QTest::keyClicks(edit(), text);
        // Button 1 is OK. Each press completes the current step: old passphrase, then new, then
        // confirmation.
        button(&dialog, 1)->click();
    }
    // Assumes at least one box has been shown. Callers use it only where the dialog is expected to
    // have raised one.
    const DialogMessage& lastMessage() const { return dialogs.shown().back().message; }
};

}  // namespace

class SoftKeyBoardDlgTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every case. Loading from a folder that does not exist is how the cases get back
    // the built-in texts once the Italian case has loaded its own.
    void cleanup() { kestrova::loadLanguage("/nonexistent-folder"); }

    void startsReadOnlyWithNoKeyboardChecked()
    {
        SoftKeyboard f;
        // A dialog that was never given a mode reports 3. It has a read-only edit, a checked box
        // and a hidden "Copy" button.
        QCOMPARE(f.dialog.mode(), 3);
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Kestrova"));
        QVERIFY(f.noKeyboard()->isChecked());
        QVERIFY(f.edit()->isReadOnly());
        QVERIFY(button(&f.dialog, 1009)->isHidden());
    }

    void softKeyboardTypesAtMost32CharactersAndCopiesThem()
    {
        SoftKeyboard f;
        f.dialog.setMode(CSoftKeyBoardDlg::Mode::SoftKeyboard);
        f.dialog.show();
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Soft Keyboard"));
        QVERIFY(button(&f.dialog, 1)->isVisible());
        QVERIFY(!button(&f.dialog, 2)->isVisible());
        QVERIFY(button(&f.dialog, 1009)->isVisible());
        QVERIFY(!f.noKeyboard()->isVisible());
        QVERIFY(f.noKeyboard()->isChecked());
        QVERIFY(f.edit()->isReadOnly());

        // The edit is read-only while the box is checked, so typed keys never reach realText.
        QTest::keyClicks(f.edit(), "typed");  // the physical keyboard does nothing here
        QCOMPARE(f.edit()->realText(), QString());

        // Forty presses alternate Space (even i) and key 1041 (odd i). Only the first 32 land, so
        // the limit is 32 and further presses are ignored.
        for (int i = 0; i < 40; ++i)
            button(&f.dialog, i % 2 ? 1041 : softkey_id::Space)->click();
        QCOMPARE(f.edit()->realText().size(), 32);
        // Backspace drops the character from i=31 (key 1041), leaving 31. The last character is
        // then the Space from i=30.
        button(&f.dialog, softkey_id::Backspace)->click();
        button(&f.dialog, softkey_id::Special)->click();
        button(&f.dialog, 1054)->click();  // §: one character, though two bytes
        // § is two bytes in UTF-8 but one character, so the count is back to exactly 32. The limit
        // is therefore counted in characters.
        QCOMPARE(f.edit()->realText().size(), 32);
        button(&f.dialog, 1057)->click();  // full again
        // Key 1057 was refused because the edit is full. The tail is still Space followed by §.
        QCOMPARE(f.edit()->realText().right(2), QStringLiteral(" §"));

        // Button 1009 ("Copy") hands the whole realText to the host exactly once.
        button(&f.dialog, 1009)->click();
        QCOMPARE(f.host.passwordsSet.size(), std::size_t(1));
        QCOMPARE(f.host.passwordsSet[0], f.edit()->realText().toStdString());
        QVERIFY(f.dialog.isVisible());  // "Copy" leaves the keyboard open

        // In soft-keyboard mode, OK only closes the dialog and clears the text. It shows no box
        // and saves nothing.
        button(&f.dialog, 1)->click();
        QVERIFY(!f.dialog.isVisible());
        QCOMPARE(f.edit()->realText(), QString());
        QVERIFY(f.dialogs.shown().empty());
        QVERIFY(f.host.saves.empty());
    }

    void physicalKeyboardIsLimitedTo32CharactersToo()
    {
        SoftKeyboard f;
        f.startChange();
        f.noKeyboard()->click();
        QVERIFY(!f.edit()->isReadOnly());
        // Forty typed characters leave exactly 32.
        QTest::keyClicks(f.edit(), QString(40, u'k'));
        QCOMPARE(f.edit()->realText(), QString(32, u'k'));
        button(&f.dialog, 1041)->click();  // the on-screen keys respect the limit as well
        QCOMPARE(f.edit()->realText(), QString(32, u'k'));
    }

    void passphraseChangeWalksOldNewConfirmAndSaves()
    {
        SoftKeyboard f;
        f.startChange();
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Insert Old passphrase"));
        QVERIFY(button(&f.dialog, 2)->isVisible());
        QVERIFY(!button(&f.dialog, 1009)->isVisible());
        QVERIFY(f.noKeyboard()->isVisible());

        // This matches host.passphrase. The dialog moves to the new-passphrase step with an empty
        // edit.
        f.enter("old secret");
        QVERIFY(f.dialog.isOldPassphraseVerified());
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Insert New passphrase"));
        QCOMPARE(f.edit()->realText(), QString());

        f.enter("n3w£");
        QVERIFY(f.dialog.isConfirming());
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Insert again the passphrase (confirmation)"));
        QCOMPARE(f.host.strengthShown, std::vector<std::string>{"n3w\xC2\xA3"});
        // While confirming, the dialog carries the stay-on-top flag.
        QVERIFY(f.dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(f.dialog.isVisible());
        QVERIFY(f.host.saves.empty());

        // A matching confirmation saves once and logs one line. It then shows one information box
        // with an empty caption, hides the strength once, closes the dialog and resets both steps
        // and the text.
        f.enter("n3w£");
        QCOMPARE(f.host.saves, std::vector<std::string>{"n3w\xC2\xA3"});
        QCOMPARE(logMessages(), std::vector<std::string>{"Changed repository passphrase."});
        QCOMPARE(f.dialogs.shown().size(), std::size_t(1));
        QCOMPARE(f.lastMessage().text, QStringLiteral("New Passphrase saved."));
        QCOMPARE(f.lastMessage().caption, QString());
        QCOMPARE(f.lastMessage().icon, MessageIcon::Information);
        QCOMPARE(f.host.strengthHidden, 1);
        QVERIFY(!f.dialog.isVisible());
        QVERIFY(!f.dialog.isOldPassphraseVerified());
        QVERIFY(!f.dialog.isConfirming());
        QCOMPARE(f.edit()->realText(), QString());
    }

    void wrongOldPassphraseIsLoggedAndClosesTheDialog()
    {
        SoftKeyboard f;
        f.startChange();
        // Differs from "old secret" only in the case of its last letter, and is still rejected, so
        // the comparison is case-sensitive.
        f.enter("old secreT");
        QCOMPARE(logMessages(),
                 std::vector<std::string>{"* WARNING: Entering new passphrase, Old Passphrase doesn't match"});
        QCOMPARE(f.lastMessage().text, QStringLiteral("ERROR: Old Passphrase doesn't match"));
        QCOMPARE(f.lastMessage().caption, QStringLiteral("Error"));
        QCOMPARE(f.lastMessage().icon, MessageIcon::Error);
        QVERIFY(!f.dialog.isVisible());
        QVERIFY(!f.dialog.isOldPassphraseVerified());
        QCOMPARE(f.edit()->realText(), QString());

        // The next run starts again at the old passphrase.
        f.startChange();
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Insert Old passphrase"));
        f.enter("old secret");
        QVERIFY(f.dialog.isOldPassphraseVerified());
        QVERIFY(f.host.saves.empty());
    }

    // The minimum is counted in characters, not bytes. "£°§" has 3 characters in 6 bytes and is
    // refused. "£°§x" has 4 characters in 7 bytes and passes. An empty text is refused.
    void newPassphraseNeedsFourCharacters_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("3 characters") << QStringLiteral("abc") << false;
        QTest::newRow("4 characters") << QStringLiteral("abcd") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("3 characters of 6 bytes") << QStringLiteral("£°§") << false;
        QTest::newRow("4 characters of 7 bytes") << QStringLiteral("£°§x") << true;
    }

    void newPassphraseNeedsFourCharacters()
    {
        QFETCH(QString, candidate);
        QFETCH(bool, accepted);
        SoftKeyboard f;
        f.startChange();
        f.enter("old secret");
        f.enter(candidate);
        QCOMPARE(f.dialog.isConfirming(), accepted);
        QVERIFY(f.dialog.isVisible());
        // An accepted candidate moves straight to the confirmation. No box appears, and its
        // strength is shown once.
        if (accepted) {
            QVERIFY(f.dialogs.shown().empty());
            QCOMPARE(f.host.strengthShown.size(), std::size_t(1));
            return;
        }
        // A refused candidate raises a box captioned "Kestrova", leaves the dialog open at the
        // new-passphrase step, and shows no strength.
        QCOMPARE(f.lastMessage().text, QStringLiteral("Passphrases cannot be shorter than 4 chars"));
        QCOMPARE(f.lastMessage().caption, QStringLiteral("Kestrova"));
        QCOMPARE(f.lastMessage().icon, MessageIcon::Error);
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Insert New passphrase"));
        QVERIFY(f.host.strengthShown.empty());
        // Still at the new passphrase: a long enough one goes on to the confirmation.
        button(&f.dialog, softkey_id::Delete)->click();
        // The refusal left the dialog at the new-passphrase step. This entry, made after the
        // Delete key, is therefore taken as the new passphrase and not as a confirmation.
        f.enter("long enough");
        QVERIFY(f.dialog.isConfirming());
    }

    void mismatchedConfirmationSavesNothing()
    {
        SoftKeyboard f;
        f.startChange();
        f.enter("old secret");
        f.enter("first try");
        // "first tr" is a prefix of "first try" and still counts as a mismatch, so the whole text
        // must match. The run then ends with nothing saved, nothing logged and both steps reset.
        f.enter("first tr");
        QCOMPARE(f.lastMessage().text, QStringLiteral("Passphrases doesn't match"));
        QCOMPARE(f.lastMessage().caption, QStringLiteral("Error"));
        QCOMPARE(f.lastMessage().icon, MessageIcon::Error);
        QVERIFY(f.host.saves.empty());
        QCOMPARE(f.host.passphrase, std::string("old secret"));
        QVERIFY(!f.dialog.isVisible());
        QVERIFY(!f.dialog.isConfirming());
        QVERIFY(!f.dialog.isOldPassphraseVerified());
        QCOMPARE(f.host.strengthHidden, 1);  // the candidate's strength is not left on screen
        QVERIFY(logMessages().empty());
    }

    void newRepositorySkipsTheOldPassphrase()
    {
        SoftKeyboard f;
        // An empty stored passphrase marks a repository with none yet. The dialog starts with
        // isOldPassphraseVerified already true and uses a different title.
        f.host.passphrase.clear();
        f.startChange();
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Insert passphrase to access to Repository"));
        QVERIFY(f.dialog.isOldPassphraseVerified());
        f.enter("brand new");
        QVERIFY(f.dialog.isConfirming());
        f.enter("brand new");
        QCOMPARE(f.host.saves, std::vector<std::string>{"brand new"});
        QCOMPARE(f.lastMessage().text, QStringLiteral("New Passphrase saved."));
    }

    void failedSaveIsNotAnnouncedAsAChange()
    {
        SoftKeyboard f;
        // The save attempt still happens once. The log line and the "saved" box depend on
        // saveWithPassphrase returning true, so neither appears. The dialog still closes and hides
        // the strength.
        f.host.saveSucceeds = false;
        f.startChange();
        f.enter("old secret");
        f.enter("new secret");
        f.enter("new secret");
        QCOMPARE(f.host.saves.size(), std::size_t(1));
        QVERIFY(logMessages().empty());
        QVERIFY(f.dialogs.shown().empty());
        QCOMPARE(f.host.strengthHidden, 1);
        QVERIFY(!f.dialog.isVisible());
    }

    void cancelForgetsTheStepsReached()
    {
        SoftKeyboard f;
        f.startChange();
        f.enter("old secret");
        f.enter("candidate");
        // "half" is typed during the confirmation step and then abandoned by button 2 (Cancel).
        QTest::keyClicks(f.edit(), "half");
        button(&f.dialog, 2)->click();
        QVERIFY(!f.dialog.isVisible());
        QVERIFY(!f.dialog.isOldPassphraseVerified());
        QVERIFY(!f.dialog.isConfirming());
        QCOMPARE(f.edit()->realText(), QString());
        QCOMPARE(f.host.strengthHidden, 1);

        f.startChange();
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Insert Old passphrase"));
        // "candidate" would have matched the confirmation. After Cancel it is compared against
        // "old secret" instead, and fails.
        f.enter("candidate");  // taken as a wrong old passphrase, not as the confirmation
        QCOMPARE(f.lastMessage().text, QStringLiteral("ERROR: Old Passphrase doesn't match"));
        QVERIFY(f.host.saves.empty());
    }

    void italianTitlesAndUntranslatedCaptions()
    {
        const QString languageFolder = QCoreApplication::applicationDirPath() + "/../lang";
        // The translation is looked for in "lang" next to the test binary's folder. If it cannot
        // be loaded, the case is skipped instead of failing.
        if (!kestrova::loadLanguage(languageFolder.toStdString()))
            QSKIP("the Italian marker library is not built beside the tests");
        SoftKeyboard f;
        f.dialog.setMode(CSoftKeyBoardDlg::Mode::SoftKeyboard);
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Tastiera Virtuale"));
        f.startChange();
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Inserisci la vecchia passphrase"));
        f.enter("wrong");
        QCOMPARE(f.lastMessage().text, QStringLiteral("ERRORE: la vecchia passphrase non corrisponde"));
        // The caption stays "Error" while the text and the log line are translated.
        QCOMPARE(f.lastMessage().caption, QStringLiteral("Error"));
        QCOMPARE(logMessages(), std::vector<std::string>{
            "* ATTENZIONE: Inserimento nuova passphrase, la vecchia passphrase non corrisponde"});
    }
};

// QTEST_MAIN creates a full application object here, which the dialog's widgets need.
QTEST_MAIN(SoftKeyBoardDlgTest)
#include "SoftKeyBoardDlgTest.moc"
