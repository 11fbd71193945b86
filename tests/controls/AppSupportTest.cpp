// The dialog support of the program (src/app): message boxes by script and for real, process exits.
#include "app/ProcessExit.h"
#include "app/UserDialogs.h"
#include "support/qt/RecordingProcessExit.h"
#include "support/qt/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

using namespace kestrova::app;
using kestrova::MessageIcon;

// Registers the enums with Qt's meta-type system so QTest::addColumn and QFETCH can carry them in
// the data table.
Q_DECLARE_METATYPE(kestrova::app::DialogButtons)
Q_DECLARE_METATYPE(kestrova::app::DialogAnswer)

namespace {

// Presses `button` of the next message box once it is open, and keeps what the box showed.
struct BoxPresser {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;

    void pressWhenOpen(QMessageBox::StandardButton button)
    {
        // A zero-delay single shot runs once an event loop turns, which here is inside the modal
        // box's own loop, so the box is already the active modal widget.
        QTimer::singleShot(0, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // QVERIFY returns from the lambda only, so without a box the fields stay empty and the
            // test's later comparisons fail.
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            // Records the standard role of each shown button, so tests can count them.
            for (QAbstractButton* shown : box->buttons())
                buttons << box->standardButton(shown);
            // NoButton stands for pressing Escape, which yields the box's escape answer.
            if (button == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(button)->click();
        });
    }
};

// Runs `body` in a child process and returns its exit status (or -1000 when it did not exit).
template <class Body>
int exitStatusOfChild(Body body)
{
    // The parent waits for the child and reads its status; only the child runs the body.
    const pid_t child = fork();
    if (child == 0) {
        body();
        // _exit skips atexit handlers and stream flushing, so a child whose body returns does not
        // run the parent's test teardown; 99 marks that case.
        _exit(99);  // the body should not come back
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WEXITSTATUS keeps only the low eight bits of the code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

}  // namespace

class AppSupportTest : public QObject {
    Q_OBJECT

private slots:
    void scriptedDialogsAnswerQuestionsInOrderAndRecordEveryBox()
    {
        ScriptedDialogs dialogs;
        // Answers are used in order and only by questions; error and information take none.
        dialogs.queueAnswers({DialogAnswer::Yes, DialogAnswer::Cancel});

        dialogs.error("Save Error : check file path", "Error");
        QCOMPARE(dialogs.askYesNo("Do you really want to exit?"), DialogAnswer::Yes);
        dialogs.information("Repository Saved.");
        QCOMPARE(dialogs.askYesNoCancel("Do you want to create a new repository?"), DialogAnswer::Cancel);
        QCOMPARE(dialogs.pendingAnswers(), std::size_t(0));

        const auto& shown = dialogs.shown();
        QCOMPARE(shown.size(), std::size_t(4));
        QCOMPARE(shown[0].message.text, QStringLiteral("Save Error : check file path"));
        QCOMPARE(shown[0].message.caption, QStringLiteral("Error"));
        QCOMPARE(shown[0].message.icon, MessageIcon::Error);
        QCOMPARE(shown[0].message.buttons, DialogButtons::Ok);
        // A question with no caption gets the caption Kestrova and the Question icon.
        QCOMPARE(shown[1].message.caption, QStringLiteral("Kestrova"));
        QCOMPARE(shown[1].message.icon, MessageIcon::Question);
        QCOMPARE(shown[1].message.buttons, DialogButtons::YesNo);
        QCOMPARE(shown[2].answer, DialogAnswer::Ok);  // a message does not use up an answer
        QCOMPARE(shown[3].message.buttons, DialogButtons::YesNoCancel);
        QCOMPARE(dialogs.unscriptedQuestions(), std::size_t(0));
    }

    void unscriptedQuestionsGetTheEscapeAnswerAndAreCounted()
    {
        ScriptedDialogs dialogs;
        // With no queued answers, yes/no returns No and yes/no/cancel returns Cancel; each counts
        // as unscripted and keeps its given icon.
        QCOMPARE(dialogs.askYesNo("Proceed?", "Warning", MessageIcon::Warning), DialogAnswer::No);
        QCOMPARE(dialogs.askYesNoCancel("Proceed?"), DialogAnswer::Cancel);
        QCOMPARE(dialogs.unscriptedQuestions(), std::size_t(2));
        QVERIFY(!dialogs.shown()[0].scripted);
        QCOMPARE(dialogs.shown()[0].message.icon, MessageIcon::Warning);
        // clear empties the record of shown boxes.
        dialogs.clear();
        QVERIFY(dialogs.shown().empty());
    }

    void reporterShowsCoreReportsAsMessageBoxes()
    {
        ScriptedDialogs dialogs;
        DialogReporter reporter(dialogs);
        reporter.report({"Group item not found.", "Error", MessageIcon::Error});
        // The single non-ASCII byte in the report's text reaches the dialog in its two-byte UTF-8
        // form.
        reporter.report({"Caf\xE9 not found", "Kestrova", MessageIcon::Warning});
        QCOMPARE(dialogs.shown().size(), std::size_t(2));
        QCOMPARE(dialogs.shown()[0].message.text, QStringLiteral("Group item not found."));
        QCOMPARE(dialogs.shown()[0].message.caption, QStringLiteral("Error"));
        QCOMPARE(dialogs.shown()[0].message.icon, MessageIcon::Error);
        QCOMPARE(dialogs.shown()[1].message.text, QString::fromUtf8("Caf\xC3\xA9 not found"));
        QCOMPARE(dialogs.shown()[1].message.icon, MessageIcon::Warning);
    }

    void messageBoxShowsTextCaptionIconAndButtons_data()
    {
        QTest::addColumn<DialogButtons>("buttons");
        QTest::addColumn<int>("press");
        QTest::addColumn<DialogAnswer>("answer");
        QTest::addColumn<int>("buttonCount");
        // Each row gives the buttons offered, the one pressed (NoButton means Escape), the
        // expected answer and the number of buttons shown; Escape gives No on yes/no and Cancel on
        // yes/no/cancel.
        QTest::newRow("ok") << DialogButtons::Ok << int(QMessageBox::Ok) << DialogAnswer::Ok << 1;
        QTest::newRow("yes") << DialogButtons::YesNo << int(QMessageBox::Yes) << DialogAnswer::Yes << 2;
        QTest::newRow("no") << DialogButtons::YesNo << int(QMessageBox::No) << DialogAnswer::No << 2;
        QTest::newRow("escape on yes/no") << DialogButtons::YesNo << int(QMessageBox::NoButton) << DialogAnswer::No << 2;
        QTest::newRow("cancel") << DialogButtons::YesNoCancel << int(QMessageBox::Cancel) << DialogAnswer::Cancel << 3;
        QTest::newRow("escape on yes/no/cancel")
            << DialogButtons::YesNoCancel << int(QMessageBox::NoButton) << DialogAnswer::Cancel << 3;
    }

    void messageBoxShowsTextCaptionIconAndButtons()
    {
        QFETCH(DialogButtons, buttons);
        QFETCH(int, press);
        QFETCH(DialogAnswer, answer);
        QFETCH(int, buttonCount);
        MessageBoxDialogs dialogs;
        BoxPresser presser;
        // Scheduled before show because show blocks until the box is closed.
        presser.pressWhenOpen(QMessageBox::StandardButton(press));
        QCOMPARE(dialogs.show({"Do you want to save the new repository?", "Kestrova", MessageIcon::Question, buttons}),
                 answer);
        QCOMPARE(presser.title, QStringLiteral("Kestrova"));
        QCOMPARE(presser.text, QStringLiteral("Do you want to save the new repository?"));
        QCOMPARE(presser.icon, QMessageBox::Question);
        QCOMPARE(presser.buttons.size(), buttonCount);
    }

    void messageBoxIconsFollowTheMessageKind()
    {
        MessageBoxDialogs dialogs;
        BoxPresser presser;
        presser.pressWhenOpen(QMessageBox::Ok);
        // error shows the Critical icon, warning the Warning icon, information the Information
        // icon.
        dialogs.error("Passphrase doesn't match. Program Abort.", "Error");
        QCOMPARE(presser.icon, QMessageBox::Critical);
        presser.pressWhenOpen(QMessageBox::Ok);
        dialogs.warning("Cannot create Tray icon. Please, start Kestrova manually.");
        QCOMPARE(presser.icon, QMessageBox::Warning);
        presser.pressWhenOpen(QMessageBox::Ok);
        dialogs.information("New Passphrase saved.", QString());
        QCOMPARE(presser.icon, QMessageBox::Information);
        // An explicitly empty caption stays empty instead of becoming Kestrova.
        QCOMPARE(presser.title, QString());
    }

    void recordingExitThrowsSoNothingAfterTheExitRuns()
    {
        RecordingProcessExit exits;
        bool ranOn = false;
        // In the default mode exit throws ProcessExitRequested, so the line after it never runs.
        const auto failedLogin = [&] {
            exits.exit(-2);
            ranOn = true;
        };
        try {
            failedLogin();
            QFAIL("the exit did not stop the caller");
        } catch (const ProcessExitRequested& exit) {
            QCOMPARE(exit.code(), -2);
        }
        QVERIFY(!ranOn);
        QVERIFY(exits.exited());
        QCOMPARE(exits.lastCode(), std::optional<int>(-2));
    }

    void recordingExitInReturnModeKeepsEveryCode()
    {
        // In Return mode exit returns normally, and codes keeps every code in call order.
        RecordingProcessExit exits(RecordingProcessExit::Mode::Return);
        QVERIFY(!exits.exited());
        QCOMPARE(exits.lastCode(), std::nullopt);
        exits.exit(1);
        exits.exit(-6);
        QCOMPARE(exits.codes(), (std::vector<int>{1, -6}));
        QCOMPARE(exits.lastCode(), std::optional<int>(-6));
    }

    void systemExitEndsTheProcessWithTheCode()
    {
        // Exit codes are seen by the parent modulo 256: -2 arrives as 254.
        QCOMPARE(exitStatusOfChild([] { SystemProcessExit().exit(-2); }), 254);
        QCOMPARE(exitStatusOfChild([] { SystemProcessExit().exit(1); }), 1);
        QCOMPARE(exitStatusOfChild([] { SystemProcessExit().exit(0); }), 0);
    }
};

QTEST_MAIN(AppSupportTest)
#include "AppSupportTest.moc"
