/*
 * Tests a password-style line edit that keeps the typed text apart from what the widget shows.
 * Each slot drives the widget as a user would, through key clicks, paste, insert and setText. It
 * then checks realText against the expected plain text. verifyMasked, the clipboard and the
 * accessibility views confirm that only mask characters appear outside, one per character.
 * Positions and lengths in these checks count whole characters, so a character outside the basic
 * plane counts once, and FocusedEdit gives each typing test a shown, focused widget.
 */
#include "tools/gui/CSecureEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

using kestrova::gui::CSecureEdit;

namespace {

// Builds the string the widget is expected to show for count characters; for example, masks(3) is
// three mask characters.
QString masks(int count)
{
    return QString(count, QChar(CSecureEdit::MaskCharacter));
}

// The window must never hold anything but one mask per real character.
void verifyMasked(const CSecureEdit& edit)
{
    QCOMPARE(edit.text(), masks(edit.shownLength()));
    QCOMPARE(edit.displayText(), masks(edit.shownLength()));
    // toUcs4 counts code points rather than UTF-16 units, so a character outside the basic plane
    // adds one to the expected length, not two.
    QCOMPARE(edit.shownLength(), int(edit.realText().toUcs4().size()));
}

// An edit with the focus, as the user types into it.
struct FocusedEdit {
    CSecureEdit edit;

    // Shows, activates and focuses the edit so that the key clicks in each test reach it as real
    // typing would.
    FocusedEdit()
    {
        edit.show();
        edit.activateWindow();
        edit.setFocus();
    }
};

}  // namespace

class SecureEditTest : public QObject {
    Q_OBJECT

private slots:
    void typingOneByOneKeepsOnlyMasksInTheWindow()
    {
        FocusedEdit f;
        QSignalSpy edited(&f.edit, &CSecureEdit::realTextEdited);
        f.edit.setText("old");
        f.edit.clear();
        QCOMPARE(edited.count(), 1);  // the clearing, not setText
        QTest::keyClick(&f.edit, Qt::Key_A);
        QCOMPARE(f.edit.text(), masks(1));
        QTest::keyClicks(&f.edit, "b1");
        QCOMPARE(f.edit.realText(), QStringLiteral("ab1"));
        QCOMPARE(f.edit.text(), masks(3));
        QCOMPARE(f.edit.cursorPosition(), 3);
        // Four edits in all: the clearing, plus one for each of the three typed characters.
        QCOMPARE(edited.count(), 4);
        verifyMasked(f.edit);
    }

    void backspaceAndDeleteRemoveTheRightCharacter()
    {
        FocusedEdit f;
        QTest::keyClicks(&f.edit, "xyz");
        QTest::keyClick(&f.edit, Qt::Key_Backspace);
        QCOMPARE(f.edit.realText(), QStringLiteral("xy"));

        f.edit.setText("abc");
        f.edit.setCursorPosition(2);  // after the second character
        QTest::keyClick(&f.edit, Qt::Key_Backspace);
        QCOMPARE(f.edit.realText(), QStringLiteral("ac"));
        QCOMPARE(f.edit.cursorPosition(), 1);

        f.edit.setText("abc");
        f.edit.setCursorPosition(1);  // before the second character
        QTest::keyClick(&f.edit, Qt::Key_Delete);
        QCOMPARE(f.edit.realText(), QStringLiteral("ac"));
        QCOMPARE(f.edit.cursorPosition(), 1);
        verifyMasked(f.edit);
    }

    void typingOverASelectionReplacesIt_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caret");
        // Each row replaces the selected characters with the typed ones; here "cd" at positions 2
        // and 3 gives way to X, leaving the caret after it at 3.
        QTest::newRow("third and fourth of six by one") << "abcdef" << 2 << 2 << "X" << "abXef" << 3;
        QTest::newRow("one by one") << "abcdef" << 0 << 1 << "X" << "Xbcdef" << 1;
        // Replacement can lengthen the text: "ef" becomes "XYZ", giving seven characters with the
        // caret at the end.
        QTest::newRow("the last two by three") << "abcdef" << 4 << 2 << "XYZ" << "abcdXYZ" << 7;
        QTest::newRow("everything") << "abcdef" << 0 << 6 << "Q" << "Q" << 1;
    }

    void typingOverASelectionReplacesIt()
    {
        QFETCH(QString, before);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(int, caret);
        FocusedEdit f;
        f.edit.setText(before);
        f.edit.setSelection(selectionStart, selectionLength);
        QTest::keyClicks(&f.edit, typed);
        QCOMPARE(f.edit.realText(), after);
        QCOMPARE(f.edit.cursorPosition(), caret);
        verifyMasked(f.edit);
    }

    void pastingInsertsAtTheCaret()
    {
        FocusedEdit f;
        f.edit.setText("ab");
        f.edit.setCursorPosition(1);
        QApplication::clipboard()->setText("123");
        QTest::keyClick(&f.edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.edit.realText(), QStringLiteral("a123b"));
        // The caret lands after the pasted text: 1 + 3 = 4.
        QCOMPARE(f.edit.cursorPosition(), 4);
        verifyMasked(f.edit);

        // Pasting over a selection replaces it, even with a longer text.
        f.edit.setSelection(1, 1);
        QApplication::clipboard()->setText("XYZ");
        QTest::keyClick(&f.edit, Qt::Key_V, Qt::ControlModifier);
        // The one-character selection at position 1 covers the pasted "1", so "a123b" becomes
        // "aXYZ23b".
        QCOMPARE(f.edit.realText(), QStringLiteral("aXYZ23b"));
        verifyMasked(f.edit);
    }

    void theMaskCharacterCannotBeEntered()
    {
        FocusedEdit f;
        QTest::keyClicks(&f.edit, "ab");
        // Inserting a mask character leaves the real text unchanged.
        f.edit.insert(masks(1));
        QCOMPARE(f.edit.realText(), QStringLiteral("ab"));
        verifyMasked(f.edit);
        // Typing goes on where it was, and deleting still hits the right characters.
        QTest::keyClicks(&f.edit, "c");
        QCOMPARE(f.edit.realText(), QStringLiteral("abc"));
        QTest::keyClick(&f.edit, Qt::Key_Backspace);
        QTest::keyClick(&f.edit, Qt::Key_Backspace);
        QCOMPARE(f.edit.realText(), QStringLiteral("a"));
        verifyMasked(f.edit);

        f.edit.setCursorPosition(0);
        f.edit.insert(masks(1));
        // A refused insert at the start also leaves the caret where it was.
        QCOMPARE(f.edit.cursorPosition(), 0);
        QCOMPARE(f.edit.realText(), QStringLiteral("a"));
    }

    void setTextFillsAndClears()
    {
        CSecureEdit edit;
        edit.setText(QString::fromUtf8("p\xC3\xA4ss w\xC3\xB6rd"));
        // The length counts characters of the decoded string, not its UTF-8 bytes.
        QCOMPARE(edit.shownLength(), 9);
        QCOMPARE(edit.realText(), QString::fromUtf8("p\xC3\xA4ss w\xC3\xB6rd"));
        verifyMasked(edit);
        // An empty string empties both the real text and the shown masks.
        edit.setText(QString());
        QCOMPARE(edit.realText(), QString());
        QCOMPARE(edit.text(), QString());
        edit.setText("abc");
        edit.clear();
        QCOMPARE(edit.realText(), QString());
    }

    void charactersOutsideTheBasicPlaneStayWhole()
    {
        FocusedEdit f;
        const QString lock = QString::fromUtf8("\xF0\x9F\x94\x92");
        f.edit.setText("a" + lock + "b");
        QCOMPARE(f.edit.shownLength(), 3);
        QCOMPARE(f.edit.text(), masks(3));
        // Position 2 lies after the one-character lock, so Backspace removes it whole and leaves
        // "ab".
        f.edit.setCursorPosition(2);
        QTest::keyClick(&f.edit, Qt::Key_Backspace);
        QCOMPARE(f.edit.realText(), QStringLiteral("ab"));
        f.edit.insert(lock);
        QCOMPARE(f.edit.realText(), "a" + lock + "b");
        // Reinserting at caret 1 moves the caret past the lock by a single position.
        QCOMPARE(f.edit.cursorPosition(), 2);
        verifyMasked(f.edit);
    }

    void maximumLengthCountsCharacters()
    {
        FocusedEdit f;
        f.edit.setMaxLength(32);
        // The 40-character text is cut down to the maximum of 32.
        f.edit.setText(QString(40, QLatin1Char('k')));
        QCOMPARE(f.edit.shownLength(), 32);
        // At the limit, both typed characters are refused.
        QTest::keyClicks(&f.edit, "zz");
        QCOMPARE(f.edit.realText(), QString(32, QLatin1Char('k')));
        QTest::keyClick(&f.edit, Qt::Key_Backspace);
        // After one Backspace only one slot is free, so only the first z is kept: 31 + 1 = 32.
        QTest::keyClicks(&f.edit, "zz");
        QCOMPARE(f.edit.realText(), QString(31, QLatin1Char('k')) + "z");
    }

    void nothingOfTheRealTextCanBeReadOrUndone()
    {
        FocusedEdit f;
        QTest::keyClicks(&f.edit, "secret");
        // No undo history is kept, and Ctrl+Z does not bring back an earlier state.
        QVERIFY(!f.edit.isUndoAvailable());
        QTest::keyClick(&f.edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.edit.realText(), QStringLiteral("secret"));
        verifyMasked(f.edit);

        f.edit.selectAll();
        // Copying the whole selection yields six masks for "secret", not the real text.
        f.edit.copy();
        QCOMPARE(QApplication::clipboard()->text(), masks(6));

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&f.edit);
        QVERIFY(accessible);
        // Assistive tools that read the value also get only masks.
        QCOMPARE(accessible->text(QAccessible::Value), masks(6));
    }
};

// QTEST_MAIN supplies main, which creates the application object and runs each private slot as a
// test; the moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(SecureEditTest)
#include "SecureEditTest.moc"
