// The log viewer: the whole log and its path, and "Erase".
#include "app/LogDlg.h"
#include "app/UserDialogs.h"
#include "controls/ControlId.h"
#include "repository/EventLog.h"
#include "support/qt/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <ctime>

using namespace kestrova::app;
using kestrova::EventLog;
using kestrova::MessageIcon;
using kestrova::gui::findControl;

namespace {

// 3 June 2009, 16:43:41 local time.
std::time_t fixedTime()
{
    // tm_year counts from 1900 and tm_mon from 0, so 109 and 5 give June 2009. A tm_isdst of -1
    // lets mktime decide on daylight saving, so the same local clock time comes out in any time
    // zone.
    std::tm local{};
    local.tm_year = 109;
    local.tm_mon = 5;
    local.tm_mday = 3;
    local.tm_hour = 16;
    local.tm_min = 43;
    local.tm_sec = 41;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// Members are built in declaration order, so folder must come before logPath, which takes its path
// from it. The log gets fixedTime as its clock, so every line carries the same stamp.
struct Viewer {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    EventLog log{fixedTime};
    QString logPath = folder.filePath("secrets.kvl");

    // The tests append to this log before building a LogDlg, and the dialog then shows those
    // lines.
    Viewer() { log.open(logPath.toStdString(), EventLog::Passphrase); }

    // Reads the viewer's text box (control 1159) as plain text.
    static QString text(const LogDlg& dialog) { return findControl<QPlainTextEdit>(&dialog, 1159)->toPlainText(); }
};

}  // namespace

class LogDlgTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheWholeLogAndItsPath()
    {
        Viewer f;
        QVERIFY(f.log.append("BEGIN: Kestrova is successfully starded "));
        QVERIFY(f.log.append("Repository Saved."));

        // Each viewer line ends with a bare newline, while the file stores "\r\n" (see the end of
        // the erase test). Both lines carry the fixed stamp.
        LogDlg dialog(f.dialogs, f.log);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Kestrova Log"));
        QCOMPARE(Viewer::text(dialog), QStringLiteral("[ Jun 03 16:43:41 2009] BEGIN: Kestrova is successfully starded \n"
                                                      "[ Jun 03 16:43:41 2009] Repository Saved.\n"));
        QCOMPARE(findControl<QLineEdit>(&dialog, 1084)->text(), f.logPath);
        QVERIFY(findControl<QLineEdit>(&dialog, 1084)->isReadOnly());
        auto* text = findControl<QPlainTextEdit>(&dialog, 1159);
        QVERIFY(text->isReadOnly());
        QVERIFY(text->textCursor().atEnd());
        // Opening the viewer puts no message box in front of the user.
        QVERIFY(f.dialogs.shown().empty());
    }

    void eraseAsksAndDeletesOnlyOnYes()
    {
        Viewer f;
        QVERIFY(f.log.append("Repository Locked"));
        // This sentinel shows whether the log ever called its display callback: after No it must
        // keep its value.
        std::string shown = "not cleared";
        f.log.setDisplay([&](const std::string& text) { shown = text; });
        LogDlg dialog(f.dialogs, f.log);

        // Each click uses up one queued answer. No must leave the file, the viewer text and the
        // display untouched.
        f.dialogs.queueAnswer(DialogAnswer::No);
        findControl<QAbstractButton>(&dialog, 1022)->click();
        QCOMPARE(f.dialogs.shown().size(), std::size_t(1));
        const DialogMessage& question = f.dialogs.shown()[0].message;
        QCOMPARE(question.text, QStringLiteral("Do you want erase log file?"));
        QCOMPARE(question.caption, QStringLiteral("Kestrova"));
        QCOMPARE(question.icon, MessageIcon::Question);
        QCOMPARE(question.buttons, DialogButtons::YesNo);
        QVERIFY(QFileInfo::exists(f.logPath));
        QVERIFY(Viewer::text(dialog).contains("Repository Locked"));
        QCOMPARE(shown, std::string("not cleared"));

        // Yes deletes the file, empties the viewer and sends an empty text to the display
        // callback.
        f.dialogs.queueAnswer(DialogAnswer::Yes);
        findControl<QAbstractButton>(&dialog, 1022)->click();
        QVERIFY(!QFileInfo::exists(f.logPath));
        QCOMPARE(Viewer::text(dialog), QString());
        QCOMPARE(shown, std::string());  // the main window's view is cleared too

        // The log starts again with the next line.
        QVERIFY(f.log.append("Detected User Inactivity"));
        // After the erase, the file holds only the new line, stamped and ended with "\r\n".
        QCOMPARE(f.log.readAll(), std::string("[ Jun 03 16:43:41 2009] Detected User Inactivity\r\n"));
    }

    void cancelClosesTheViewer()
    {
        Viewer f;
        LogDlg dialog(f.dialogs, f.log);
        dialog.show();
        // Button 2 rejects the dialog, which hides it and leaves QDialog::Rejected as its result.
        findControl<QAbstractButton>(&dialog, 2)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void processLogIsTheDefault()
    {
        Viewer f;
        // Without an EventLog argument the dialog reads EventLog::instance(), so the process log
        // is pointed at this test's file first.
        EventLog::instance().open(f.logPath.toStdString(), EventLog::Passphrase);
        QVERIFY(EventLog::instance().append("LOAD: new file loaded /r/a.kvf"));
        LogDlg dialog(f.dialogs);
        QVERIFY(Viewer::text(dialog).endsWith("] LOAD: new file loaded /r/a.kvf\n"));
        QCOMPARE(findControl<QLineEdit>(&dialog, 1084)->text(), f.logPath);
        // Opening an empty path closes the process log, so the tests that follow start from a
        // closed log.
        EventLog::instance().open("", EventLog::Passphrase);
    }

    void followsTheDialogSize()
    {
        Viewer f;
        LogDlg dialog(f.dialogs, f.log);
        dialog.show();
        auto* text = findControl<QPlainTextEdit>(&dialog, 1159);
        const QSize before = text->size();
        dialog.resize(dialog.width() + 200, dialog.height() + 150);
        // qWait(0) runs pending events, so the resize reaches the layout before the sizes are
        // read.
        QTest::qWait(0);
        QVERIFY(text->width() > before.width());
        QVERIFY(text->height() > before.height());
    }
};

// Builds the QApplication and runs each private slot. The moc include supplies the Q_OBJECT code
// for a class declared in a .cpp file.
QTEST_MAIN(LogDlgTest)
#include "LogDlgTest.moc"
