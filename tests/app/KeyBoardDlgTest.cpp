// The login dialog: on-screen keys, the physical keyboard, its results, the file and PassKey
// choices, and the touch that stops the start-up timer.
#include "app/FileDialogs.h"
#include "app/KeyBoardDlg.h"
#include "app/SoftKeys.h"
#include "app/UserDialogs.h"
#include "controls/ControlId.h"
#include "repository/Encrypt.h"
#include "repository/PassKey.h"
#include "settings/Translation.h"
#include "support/qt/ScriptedDialogs.h"
#include "support/qt/ScriptedFileDialogs.h"
#include "tools/gui/CSecureEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace kestrova::app;
using kestrova::MessageIcon;
using kestrova::gui::CSecureEdit;
using kestrova::gui::findControl;

namespace {

// The letter and digit keys from a to z and then 1 to 9 and 0, by their control numbers.
constexpr int KeysInOrder[] = {1041, 1042, 1043, 1022, 1026, 1040, 1032, 1033, 1034, 1024, 1027, 1044,
                               1045, 1047, 1029, 1023, 1025, 1028, 1035, 1036, 1037, 1046, 1038, 1031,
                               1039, 1030, 1048, 1049, 1050, 1051, 1052, 1053, 1054, 1055, 1056, 1057};

// Looks a button up by its control id. A missing button ends the program with qFatal, since every
// caller clicks the result at once.
QAbstractButton* button(const QObject* dialog, int id)
{
    auto* found = findControl<QAbstractButton>(dialog, id);
    if (!found)
        qFatal("no button %d", id);
    return found;
}

// The passphrase field, looked up by its control id.
CSecureEdit* secureEdit(const QObject* dialog)
{
    return findControl<CSecureEdit>(dialog, 1002);
}

// Clicks each button in the given order, so mode keys must come before the keys they affect.
void press(const QObject* dialog, std::initializer_list<int> ids)
{
    for (const int id : ids)
        button(dialog, id)->click();
}

// Clicks all 36 keys in KeysInOrder and returns the field's real text, not the masks it shows. The
// field is not cleared first, so callers press Delete between modes.
QString typeAllKeys(const QObject* dialog)
{
    for (const int id : KeysInOrder)
        button(dialog, id)->click();
    return secureEdit(dialog)->realText();
}

// A login dialog with scripted message boxes and file choosers.
struct Login {
    ScriptedDialogs dialogs;
    ScriptedFileDialogs files;
    KeyBoardDlg dialog;

    // Defaults to a first-access login with no main window.
    explicit Login(KeyBoardDlg::Purpose purpose = KeyBoardDlg::Purpose::FirstAccess, QWidget* mainWindow = nullptr)
        : dialog(dialogs, files, purpose, mainWindow)
    {
    }

    // Runs the dialog modally; `actions` run inside the run and should end it with a button. A
    // run they leave open is ended with -1, so a failing check cannot hang the test.
    int run(std::function<void()> actions)
    {
        // The timer is owned by the dialog and fires once exec has started its loop.
        QTimer::singleShot(0, &dialog, [this, actions] {
            actions();
            // Checked after the actions, so a result of -1 means the actions did not end the run.
            if (dialog.isOpen())
                dialog.done(-1);
        });
        return dialog.exec();
    }
};

// Writes a PassKey file the way the PassKey command writes it (not bound to a volume).
void writePassKey(const QString& path, const std::string& key, const std::string& identifier)
{
    // Encrypts the PassKey plaintext with the fixed PassKey passphrase using triple DES and writes
    // it to path.
    const kestrova::Encrypt cipher(path.toStdString(), kestrova::Cipher::TripleDes);
    QVERIFY(cipher.encryptToFile(kestrova::PassKey::Passphrase, kestrova::passKeyPlaintext(key, identifier)));
}

}  // namespace

class KeyBoardDlgTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test. Loading from a folder that does not exist finds no marker, so the
    // Italian test's texts do not carry over to the other tests.
    void cleanup() { kestrova::loadLanguage("/nonexistent-folder"); }

    void everyKeyTypesItsTextInEachMode()
    {
        Login login;
        // 36 keys: 26 letters and 10 digits, matching KeysInOrder.
        QCOMPARE(kestrova::app::softKeyTable().size(), std::size_t(36));

        QCOMPARE(typeAllKeys(&login.dialog), QStringLiteral("abcdefghijklmnopqrstuvwxyz1234567890"));
        // Delete clears the field, then Shift switches the letters to upper case; the digits type
        // the same in both cases.
        press(&login.dialog, {softkey_id::Delete, softkey_id::Shift});
        QCOMPARE(typeAllKeys(&login.dialog), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890"));
        // The special mode wins over shift; 8 and 9 type nothing there, 0 types 0.
        press(&login.dialog, {softkey_id::Delete, softkey_id::Special});
        // One character per key in KeysInOrder's order, except the 8 and 9 keys, so 36 keys give
        // 34 characters.
        const QString special = QStringLiteral("\\!\"£$%&/()=?^*-+°><#@~{},.:;[]|'§0");
        QCOMPARE(typeAllKeys(&login.dialog), special);
        // Shift pressed while special mode is on changes nothing, so the same string is typed.
        press(&login.dialog, {softkey_id::Delete, softkey_id::Shift});
        QCOMPARE(typeAllKeys(&login.dialog), special);

        // £ ° § are characters of the stored text (UTF-8), one per key.
        QCOMPARE(login.run([&] {
            // By KeysInOrder, 1022, 1025 and 1054 are the d, q and 7 keys, which in special mode
            // type £, ° and § (the 4th, 17th and 33rd characters of the special string). Button 1
            // then ends the run with 1.
            press(&login.dialog, {softkey_id::Special, 1022, 1025, 1054});
            button(&login.dialog, 1)->click();
        }), 1);
        // passphrase() gives UTF-8, so the three characters take six bytes, two each.
        QCOMPARE(login.dialog.passphrase(), std::string("\xC2\xA3\xC2\xB0\xC2\xA7"));
    }

    void furtherKeysTypeRemoveAndClear()
    {
        Login login;
        // 1041 and 1042 type a and b. Special mode is switched on last, so 1022 types £ at the
        // end.
        press(&login.dialog, {1041, softkey_id::Underscore, softkey_id::Space, 1042, softkey_id::Special, 1022});
        QCOMPARE(secureEdit(&login.dialog)->realText(), QStringLiteral("a_ b£"));
        // Backspace removes the whole last character, £ included, leaving four characters.
        press(&login.dialog, {softkey_id::Backspace});
        QCOMPARE(secureEdit(&login.dialog)->realText(), QStringLiteral("a_ b"));
        // The edit shows masks only, caret at the end.
        QCOMPARE(secureEdit(&login.dialog)->text(), QString(4, QChar(CSecureEdit::MaskCharacter)));
        QCOMPARE(secureEdit(&login.dialog)->cursorPosition(), 4);
        // Delete clears the whole field.
        press(&login.dialog, {softkey_id::Delete});
        QCOMPARE(secureEdit(&login.dialog)->realText(), QString());
        press(&login.dialog, {softkey_id::Backspace});  // nothing left to remove
        QCOMPARE(secureEdit(&login.dialog)->realText(), QString());
    }

    void captionsFollowShiftAndSpecialMode()
    {
        Login login;
        // Reads the button text afresh on each call, so captions are checked after each mode
        // change.
        const auto caption = [&](int id) { return button(&login.dialog, id)->text(); };
        QCOMPARE(caption(1041), QStringLiteral("a"));
        QCOMPARE(caption(softkey_id::Special), QStringLiteral("Spec Ch"));

        press(&login.dialog, {softkey_id::Shift});
        QCOMPARE(caption(1041), QStringLiteral("A"));
        QCOMPARE(caption(1030), QStringLiteral("Z"));
        QCOMPARE(caption(1048), QStringLiteral("1"));

        press(&login.dialog, {softkey_id::Special});
        QCOMPARE(caption(softkey_id::Special), QStringLiteral("Alpha"));
        QCOMPARE(caption(1041), QStringLiteral("\\"));
        // A single & in a Qt button text marks a mnemonic, so the caption is "&&".
        QCOMPARE(caption(1032), QStringLiteral("&&"));  // shows one ampersand
        QCOMPARE(caption(1025), QStringLiteral("°"));
        // The 8 key has no special character, so its caption is empty; the 0 key keeps its digit.
        QCOMPARE(caption(1055), QString());
        QCOMPARE(caption(1057), QStringLiteral("0"));

        // Leaving the special mode brings back the letters in the current case.
        press(&login.dialog, {softkey_id::Special});
        QCOMPARE(caption(softkey_id::Special), QStringLiteral("Spec Ch"));
        QCOMPARE(caption(1041), QStringLiteral("A"));
        press(&login.dialog, {softkey_id::Shift});
        QCOMPARE(caption(1041), QStringLiteral("a"));
    }

    void noKeyboardLeavesOnlyTheOnScreenKeys()
    {
        Login login;
        CSecureEdit* edit = secureEdit(&login.dialog);
        // Control 1071 is the check box that turns off typing from the physical keyboard.
        auto* noKeyboard = findControl<QCheckBox>(&login.dialog, 1071);
        QVERIFY(noKeyboard);

        // keyClicks types through the physical keyboard into the field; the on-screen 1 key then
        // appends to the same text.
        QTest::keyClicks(edit, "pw");
        press(&login.dialog, {1048});  // the typed text follows the physical keyboard
        QCOMPARE(edit->realText(), QStringLiteral("pw1"));

        noKeyboard->click();
        QVERIFY(noKeyboard->isChecked());
        // Checking the box makes the field read-only, so the typed "zz" is dropped while on-screen
        // keys still type.
        QVERIFY(edit->isReadOnly());
        QTest::keyClicks(edit, "zz");
        press(&login.dialog, {1049});
        QCOMPARE(edit->realText(), QStringLiteral("pw12"));

        noKeyboard->click();
        QVERIFY(!edit->isReadOnly());
        QTest::keyClicks(edit, "x");
        QCOMPARE(edit->realText(), QStringLiteral("pw12x"));
    }

    void okReturnsTheTypedPassphraseAndEmptiesTheField()
    {
        Login login;
        // Set before the run, this path is what repositoryPath reports after OK.
        login.dialog.setRepositoryPath("/home/user/secrets.kvf");
        const int result = login.run([&] {
            QVERIFY(login.dialog.isVisible());
            QVERIFY(login.dialog.isOpen());
            QTest::keyClicks(secureEdit(&login.dialog), "Sesame");
            // In special mode the 4 key (1051) types "]", which is appended to the text typed on
            // the keyboard.
            press(&login.dialog, {softkey_id::Special, 1051});
            button(&login.dialog, 1)->click();
        });
        QCOMPARE(result, KeyBoardDlg::ResultOk);
        QCOMPARE(login.dialog.passphrase(), std::string("Sesame]"));
        QCOMPARE(login.dialog.repositoryPath(), std::string("/home/user/secrets.kvf"));
        // No PassKey file was chosen, so the material is empty.
        QCOMPARE(login.dialog.passKeyMaterial(), std::string());
        QVERIFY(!login.dialog.isOpen());
        QVERIFY(!login.dialog.isVisible());
        // After the run both the real text and the masked display are cleared, so the passphrase
        // is kept only in passphrase().
        QCOMPARE(secureEdit(&login.dialog)->realText(), QString());
        QCOMPARE(secureEdit(&login.dialog)->text(), QString());
    }

    void returnKeyPressesOk()
    {
        Login login;
        QCOMPARE(login.run([&] {
            QTest::keyClicks(secureEdit(&login.dialog), "abc");
            // Return in the field acts as the OK button.
            QTest::keyClick(secureEdit(&login.dialog), Qt::Key_Return);
        }), KeyBoardDlg::ResultOk);
        QCOMPARE(login.dialog.passphrase(), std::string("abc"));
    }

    void firstAccessOffersFileAndPassKeyAndEndsWithNew()
    {
        Login login;
        QVERIFY(login.dialog.isFirstAccess());
        const int result = login.run([&] {
            // In a first-access run, button 2 reads New, and the change-file, PassKey and 1129
            // hide buttons are shown and enabled.
            QVERIFY(login.dialog.wasShownAtFirstAccess());
            QCOMPARE(button(&login.dialog, 2)->text(), QStringLiteral("&New"));
            for (const int id : {1094, 1102, 1129}) {
                QVERIFY(button(&login.dialog, id)->isVisible());
                QVERIFY(button(&login.dialog, id)->isEnabled());
            }
            QCOMPARE(login.dialog.windowTitle(), QStringLiteral("Kestrova"));
            QTest::keyClicks(secureEdit(&login.dialog), "typed");
            // New ends the run with ResultNewOrCancel and discards what was typed.
            button(&login.dialog, 2)->click();
        });
        QCOMPARE(result, KeyBoardDlg::ResultNewOrCancel);
        QCOMPARE(login.dialog.passphrase(), std::string());
        QCOMPARE(secureEdit(&login.dialog)->realText(), QString());
        // The first run makes a later run of the same dialog an unlock.
        QVERIFY(!login.dialog.isFirstAccess());
    }

    void unlockOffersOnlyThePassphraseAndCancel()
    {
        // PassphraseOnly makes the run an unlock: button 2 is Cancel, and the three extra buttons
        // are hidden, with the two file buttons also disabled.
        Login login(KeyBoardDlg::Purpose::PassphraseOnly);
        login.dialog.setRepositoryPath("/r/secrets.kvf");
        const int result = login.run([&] {
            QVERIFY(!login.dialog.wasShownAtFirstAccess());
            QCOMPARE(button(&login.dialog, 2)->text(), QStringLiteral("&Cancel"));
            for (const int id : {1094, 1102, 1129})
                QVERIFY(!button(&login.dialog, id)->isVisible());
            QVERIFY(!button(&login.dialog, 1094)->isEnabled());
            QVERIFY(!button(&login.dialog, 1102)->isEnabled());
            // The path field shows the repository set before the run and cannot be edited.
            QCOMPARE(findControl<QLineEdit>(&login.dialog, 1096)->text(), QStringLiteral("/r/secrets.kvf"));
            QVERIFY(findControl<QLineEdit>(&login.dialog, 1096)->isReadOnly());
            QTest::keyClicks(secureEdit(&login.dialog), "abc");
            QTest::keyClick(secureEdit(&login.dialog), Qt::Key_Escape);  // acts as Cancel
        });
        QCOMPARE(result, KeyBoardDlg::ResultNewOrCancel);
        QCOMPARE(login.dialog.passphrase(), std::string());
    }

    void aSecondRunStartsEmptyAsAnUnlock()
    {
        Login login;
        // The first run of a first-access dialog. Shift after a types nothing, but the second run
        // must start with shift off again.
        QCOMPARE(login.run([&] {
            press(&login.dialog, {1041, softkey_id::Shift});
            button(&login.dialog, 1)->click();
        }), 1);
        QCOMPARE(login.dialog.passphrase(), std::string("a"));
        QCOMPARE(login.run([&] {
            // Field and shift start afresh; the run is an unlock.
            QCOMPARE(secureEdit(&login.dialog)->realText(), QString());
            // The a key's caption is lower case again, which shows shift was reset.
            QCOMPARE(button(&login.dialog, 1041)->text(), QStringLiteral("a"));
            QVERIFY(!button(&login.dialog, 1094)->isVisible());
            QCOMPARE(button(&login.dialog, 2)->text(), QStringLiteral("&Cancel"));
            // Button 2 is Cancel in this unlock run and ends it with 2.
            button(&login.dialog, 2)->click();
        }), 2);
        QCOMPARE(login.dialog.passphrase(), std::string());
    }

    void altNPressesNew()
    {
        Login login;
        QCOMPARE(login.run([&] {
            // Activation is awaited before Alt+N is sent, so the shortcut reaches this dialog.
            login.dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&login.dialog));
            QTest::keyClick(&login.dialog, Qt::Key_N, Qt::AltModifier);
            // A mnemonic clicks its button a moment later, as a visible press.
            QTRY_VERIFY(!login.dialog.isOpen());
        }), KeyBoardDlg::ResultNewOrCancel);
    }

    void hidingTheDialogDoesNotEndTheLogin()
    {
        Login login;
        // Counts hideRequested, so the test can see that the X button asked for the dialog to be
        // hidden.
        QSignalSpy hideRequests(&login.dialog, &KeyBoardDlg::hideRequested);
        // "X" first; later, once the run's loop has gone on with the dialog hidden, the dialog is
        // shown again from the tray and the same login ends with OK. A run that a hidden dialog
        // had ended would never reach the second step.
        QTimer::singleShot(0, &login.dialog, [&] {
            press(&login.dialog, {1129});
            QVERIFY(!login.dialog.isVisible());
            QCOMPARE(hideRequests.count(), 1);
        });
        // 50 ms later the run must still be open although the dialog is hidden. Showing it again
        // and pressing b and then OK ends that same exec.
        QTimer::singleShot(50, &login.dialog, [&] {
            QVERIFY(login.dialog.isOpen());
            login.dialog.show();
            press(&login.dialog, {1042});
            button(&login.dialog, 1)->click();
        });
        // A ten-second guard ends a run that nothing else ended, so the test fails instead of
        // hanging.
        QTimer::singleShot(10000, &login.dialog, [&] {
            if (login.dialog.isOpen())
                login.dialog.done(-1);
        });
        QCOMPARE(login.dialog.exec(), KeyBoardDlg::ResultOk);
        QCOMPARE(login.dialog.passphrase(), std::string("b"));
    }

    void minimisedWindowsNeverHideTheLogin()
    {
        QWidget mainWindow;
        // A minimised parent window must not take the login dialog down with it.
        mainWindow.showMinimized();
        Login login(KeyBoardDlg::Purpose::PassphraseOnly, &mainWindow);
        QCOMPARE(login.run([&] {
            QVERIFY(login.dialog.isVisible());
            // Minimising the dialog itself keeps it visible and its run open.
            login.dialog.showMinimized();
            QCoreApplication::processEvents();
            QVERIFY(login.dialog.isVisible());  // on the taskbar, where the user can restore it
            QVERIFY(login.dialog.isOpen());
            login.dialog.showNormal();
            button(&login.dialog, 1)->click();
        }), KeyBoardDlg::ResultOk);
    }

    void everyTouchAnnouncesItselfButPreparingTheRunDoesNot()
    {
        Login login;
        // userTyped is counted through the whole run. Preparing the run emits nothing, so the
        // count starts at 0.
        QSignalSpy touched(&login.dialog, &KeyBoardDlg::userTyped);
        login.run([&] {
            QCOMPARE(touched.count(), 0);
            press(&login.dialog, {1041});
            QVERIFY(touched.count() >= 1);
            touched.clear();
            QTest::keyClick(secureEdit(&login.dialog), Qt::Key_B);
            QVERIFY(touched.count() >= 1);
            touched.clear();
            // Even a key that leaves the text unchanged counts as a touch.
            QTest::keyClick(secureEdit(&login.dialog), Qt::Key_Left);  // a key that changes nothing
            QVERIFY(touched.count() >= 1);
            touched.clear();
            // A cancel is queued for the PassKey chooser; pressing its button still counts as
            // exactly one touch.
            login.files.queueCancel();
            press(&login.dialog, {1102});
            QCOMPARE(touched.count(), 1);
            button(&login.dialog, 1)->click();
        });
        // The a comes from the on-screen key and the b from the physical key; the arrow key and
        // the cancelled choice add nothing.
        QCOMPARE(login.dialog.passphrase(), std::string("ab"));
    }

    void pathShowsNoFileNameUntilAFileIsChosen()
    {
        Login login;
        auto* path = findControl<QLineEdit>(&login.dialog, 1096);
        // With no file chosen, the path field shows placeholder text while repositoryPath is
        // empty.
        QCOMPARE(path->text(), QStringLiteral("No file name."));
        QCOMPARE(login.dialog.repositoryPath(), std::string());

        // A cancelled choice keeps the placeholder; a chosen path replaces it and becomes
        // repositoryPath.
        login.files.queueCancel();
        press(&login.dialog, {1094});
        QCOMPARE(path->text(), QStringLiteral("No file name."));
        login.files.queuePath("/data/other.kvf");
        press(&login.dialog, {1094});
        QCOMPARE(path->text(), QStringLiteral("/data/other.kvf"));
        QCOMPARE(login.dialog.repositoryPath(), std::string("/data/other.kvf"));

        // Both presses of 1094 made open requests with the repository filter, and no message box
        // was shown.
        QCOMPARE(login.files.requests().size(), std::size_t(2));
        QCOMPARE(login.files.requests()[0].kind, ScriptedFileDialogs::Kind::Open);
        QCOMPARE(login.files.requests()[0].filter, QStringLiteral("Kestrova Files (*.kvf)|*.kvf|All Files (*.*)|*.*||"));
        QVERIFY(login.dialogs.shown().empty());
    }

    void theFocusReturnsToThePassphraseAfterAFileChoice_data()
    {
        // Rows cover both file buttons, with the chooser either answered or cancelled.
        QTest::addColumn<int>("buttonId");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("Change File, chosen") << 1094 << true;
        QTest::newRow("Change File, cancelled") << 1094 << false;
        QTest::newRow("PassKey, chosen") << 1102 << true;
        QTest::newRow("PassKey, cancelled") << 1102 << false;
    }

    void theFocusReturnsToThePassphraseAfterAFileChoice()
    {
        QFETCH(int, buttonId);
        QFETCH(bool, chosen);
        QTemporaryDir folder;
        const QString passKey = folder.filePath("key.pkf");
        // A valid PassKey file is written in every row, although only the PassKey row that chooses
        // a file reads it.
        writePassKey(passKey, "repository passphrase", "123456789012345");

        Login login;
        if (chosen)
            login.files.queuePath(buttonId == 1102 ? passKey.toStdString() : "/data/other.kvf");
        else
            login.files.queueCancel();
        QWidget* focusAfterChoice = nullptr;
        const int result = login.run([&] {
            // A mouse click goes through the same press a user makes, and after the file choice
            // the focus must be on the passphrase field.
            QTest::mouseClick(button(&login.dialog, buttonId), Qt::LeftButton);
            focusAfterChoice = login.dialog.focusWidget();
            // If the focus is elsewhere the actions stop, the run ends with -1, and the comparison
            // below reports where the focus went.
            if (focusAfterChoice != secureEdit(&login.dialog))
                return;
            // What is typed next goes into the passphrase; Enter submits it.
            QTest::keyClicks(focusAfterChoice, QStringLiteral("typed"));
            QTest::keyClick(focusAfterChoice, Qt::Key_Return);
        });
        QCOMPARE(focusAfterChoice, static_cast<QWidget*>(secureEdit(&login.dialog)));
        // Every row ends with OK and the typed passphrase, whether or not a file was chosen.
        QCOMPARE(result, 1);
        QCOMPARE(login.dialog.passphrase(), std::string("typed"));
    }

    void passKeyFileIsReadAndAnnounced()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("key.pkf");
        // The PassKey is written with this passphrase and identifier, which reappear joined in
        // passKeyMaterial.
        writePassKey(file, "repository passphrase", "123456789012345");

        Login login;
        auto* loaded = findControl<QLabel>(&login.dialog, 1106);
        // The loaded label stays hidden until a PassKey file has been read.
        QVERIFY(loaded->isHidden());
        login.files.queuePath(file.toStdString());
        const int result = login.run([&] {
            press(&login.dialog, {1102});
            QVERIFY(loaded->isVisible());
            button(&login.dialog, 1)->click();
        });
        QCOMPARE(result, 1);
        // The material is the PassKey's passphrase, then the "***ID:" separator, then the
        // identifier.
        QCOMPARE(login.dialog.passKeyMaterial(), std::string("repository passphrase***ID:123456789012345"));
        QCOMPARE(login.dialog.passphrase(), std::string());  // a PassKey alone, no passphrase

        QCOMPARE(login.files.requests().at(0).filter, QStringLiteral("PassKey Files (*.pkf)|*.pkf|All Files (*.*)|*.*||"));
        // Exactly one message box is shown: the information notice that the file was loaded.
        QCOMPARE(login.dialogs.shown().size(), std::size_t(1));
        const DialogMessage& message = login.dialogs.shown()[0].message;
        QCOMPARE(message.text, QStringLiteral("PassKey File loaded"));
        QCOMPARE(message.caption, QStringLiteral("Kestrova"));
        QCOMPARE(message.icon, MessageIcon::Information);
    }

    void unusablePassKeyFileIsNotAnnouncedAsLoaded_data()
    {
        QTest::addColumn<QByteArray>("content");
        // One row holds arbitrary bytes and the other an empty file, and neither reads as a
        // PassKey.
        QTest::newRow("damaged") << QByteArray("this is not an encrypted PassKey at all, just some bytes");
        QTest::newRow("empty") << QByteArray();
    }

    void unusablePassKeyFileIsNotAnnouncedAsLoaded()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        const QString file = folder.filePath("damaged.pkf");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();

        Login login;
        login.files.queuePath(file.toStdString());
        // Pressed without a run: the chooser's answer comes from the queue, and the error box goes
        // to the scripted dialogs.
        press(&login.dialog, {1102});
        // The material stays what the PassKey reader gave, so the login refuses it.
        QCOMPARE(login.dialog.passKeyMaterial(), kestrova::PassKey::ErrorMarker);
        // The loaded label stays hidden and a single error box is shown.
        QVERIFY(findControl<QLabel>(&login.dialog, 1106)->isHidden());
        QCOMPARE(login.dialogs.shown().size(), std::size_t(1));
        QCOMPARE(login.dialogs.shown()[0].message.text, QStringLiteral("Error opening file"));
        QCOMPARE(login.dialogs.shown()[0].message.icon, MessageIcon::Error);
    }

    void editionAndPassKeyLabelsAreYellowOnBlueGrey()
    {
        Login login;
        // The run is ended with button 2 first, so the label colours are checked after the dialog
        // has been shown once.
        login.run([&] { button(&login.dialog, 2)->click(); });
        for (const int id : {1162, 1106}) {
            auto* label = findControl<QLabel>(&login.dialog, id);
            // Both labels have yellow text on the blue-grey window colour, given here as RGB
            // values.
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0x00));
            QCOMPARE(label->palette().color(QPalette::Window), QColor(0x4A, 0x5C, 0x8A));
        }
        // Label 1162 must have some text; what it says is not checked.
        QVERIFY(!findControl<QLabel>(&login.dialog, 1162)->text().isEmpty());
    }

    void italianTextsOfTheUnlock()
    {
        // The language folder the build puts beside the tests. If loading from it fails, the test
        // is skipped rather than failed.
        const QString languageFolder = QCoreApplication::applicationDirPath() + "/../lang";
        if (!kestrova::loadLanguage(languageFolder.toStdString()))
            QSKIP("the Italian marker library is not built beside the tests");
        Login login(KeyBoardDlg::Purpose::PassphraseOnly);
        login.run([&] {
            // In Italian both the cancel button, which keeps its mnemonic, and the empty-path
            // placeholder are translated.
            QCOMPARE(button(&login.dialog, 2)->text(), QStringLiteral("&Annulla"));
            QCOMPARE(findControl<QLineEdit>(&login.dialog, 1096)->text(), QStringLiteral("Nessun nome di file."));
            button(&login.dialog, 2)->click();
        });
    }
};

QTEST_MAIN(KeyBoardDlgTest)
#include "KeyBoardDlgTest.moc"
