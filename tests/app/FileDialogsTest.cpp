// File choosers: the Windows filter form turned into Qt's, the real chooser, and scripted answers.
#include "app/FileDialogs.h"
#include "support/qt/ScriptedFileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kestrova::app;

namespace {

// Answers the next file chooser with `name` in `folder` once it is open, keeping its filters.
struct ChooserAnswer {
    // Filled inside the timer callback from the chooser as it was opened, so after the chooser
    // returns the test can check the filters, default suffix and start folder that the code under
    // test gave it.
    QStringList filters;
    QString defaultSuffix;
    QString openedIn;

    // A zero-delay single-shot timer fires only once an event loop runs, which here is the modal
    // loop of the chooser opened by the following saveFile or openFile call, so this must be
    // called before that call. The lambda captures this, so the ChooserAnswer must outlive the
    // chooser.
    void answerWhenOpen(const QString& folder, const QString& name)
    {
        QTimer::singleShot(0, [this, folder, name] {
            // The active modal widget should be the chooser opened by the call under test; the
            // cast gives null if it is not a QFileDialog, and QVERIFY then records the failure.
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(chooser);
            filters = chooser->nameFilters();
            defaultSuffix = chooser->defaultSuffix();
            openedIn = chooser->directory().absolutePath();
            // The folder and name are set before accepting, so the chooser reports folder plus
            // name as its selection; a name without a suffix gets the chooser's default suffix.
            chooser->setDirectory(folder);
            chooser->selectFile(name);
            QMetaObject::invokeMethod(chooser, "accept");  // as the "Save" or "Open" button does
        });
    }
};

}  // namespace

class FileDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a bar-separated filter string with the Qt name filters expected from it. The
    // rows cover a trailing double bar, a semicolon-separated pattern list, a string with no
    // closing bars, and the empty string, which gives no filters.
    void windowsFiltersBecomeQtNameFilters_data()
    {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QStringList>("qt");
        // A description that already carries its pattern in parentheses keeps it, except that
        // "*.*" becomes "*": "All Files (*.*)" gives "All Files (*)".
        QTest::newRow("repository") << "Kestrova Files (*.kvf)|*.kvf|All Files (*.*)|*.*||"
                                    << QStringList{"Kestrova Files (*.kvf)", "All Files (*)"};
        // A description without a parenthesised pattern gets the patterns appended, with
        // semicolons turned into spaces: "Text Files" and "*.txt;*.csv" give "Text Files (*.txt
        // *.csv)".
        QTest::newRow("several patterns") << "Text Files|*.txt;*.csv||"
                                          << QStringList{"Text Files (*.txt *.csv)"};
        QTest::newRow("no closing bars") << "PassKey Files (*.pkf)|*.pkf"
                                         << QStringList{"PassKey Files (*.pkf)"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void windowsFiltersBecomeQtNameFilters()
    {
        QFETCH(QString, windows);
        QFETCH(QStringList, qt);
        QCOMPARE(qtNameFilters(windows), qt);
    }

    // Saving "backup" with the default extension "kvf" must yield backup.kvf in the chosen folder.
    // The empty start folder makes the chooser open in the home folder.
    void saveChooserAddsTheDefaultExtension()
    {
        QTemporaryDir folder;
        QtFileDialogs files;
        ChooserAnswer answer;
        answer.answerWhenOpen(folder.path(), "backup");
        // Blocks in the chooser's modal loop until the callback queued above accepts it; the
        // result is empty only when the chooser is cancelled.
        const auto chosen = files.saveFile("Kestrova Files (*.kvf)|*.kvf|All Files (*.*)|*.*||", "kvf", "", nullptr);
        QVERIFY(chosen);
        QCOMPARE(QString::fromStdString(*chosen), folder.filePath("backup.kvf"));
        QCOMPARE(answer.filters, (QStringList{"Kestrova Files (*.kvf)", "All Files (*)"}));
        QCOMPARE(answer.openedIn, QDir::homePath());
    }

    void openChooserGivesTheChosenFile()
    {
        QTemporaryDir folder;
        // An empty file is created first, so the name selected in the open chooser names a file
        // that exists.
        QFile file(folder.filePath("key.pkf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QtFileDialogs files;
        ChooserAnswer answer;
        answer.answerWhenOpen(folder.path(), "key.pkf");
        const auto chosen = files.openFile("PassKey Files (*.pkf)|*.pkf|All Files (*.*)|*.*||",
                                           folder.path().toStdString(), nullptr);
        QVERIFY(chosen);
        QCOMPARE(QString::fromStdString(*chosen), folder.filePath("key.pkf"));
        // Unlike the save case, a start folder that is given is where the chooser opens.
        QCOMPARE(answer.openedIn, folder.path());
    }

    void cancelledChooserGivesNothing()
    {
        QtFileDialogs files;
        // The cancel comes from the event loop inside the chooser, as with ChooserAnswer; reject
        // makes openFile return an empty optional.
        QTimer::singleShot(0, [] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(chooser);
            chooser->reject();
        });
        QVERIFY(!files.openFile("All Files (*.*)|*.*||", "", nullptr));
    }

    // Two answers are queued for three requests. The path answers the first open, the cancel
    // answers the save, and the third request finds the queue empty and is treated as cancelled.
    // Each request is recorded with its kind, filter, default extension, start folder and whether
    // a queued answer served it.
    void scriptedChoosersAnswerInOrderAndRecordTheRequests()
    {
        ScriptedFileDialogs files;
        files.queuePath("/r/a.kvf");
        files.queueCancel();
        QCOMPARE(files.openFile("Kestrova Files (*.kvf)|*.kvf||", "/r", nullptr), std::optional<std::string>("/r/a.kvf"));
        QCOMPARE(files.saveFile("Text|*.txt||", "txt", "/r", nullptr), std::optional<std::string>());
        // Checked before the third call to show that the queue is used up by then.
        QCOMPARE(files.pendingAnswers(), std::size_t(0));
        QCOMPARE(files.openFile("PassKey Files (*.pkf)|*.pkf||", "/r", nullptr), std::optional<std::string>());

        const auto& requests = files.requests();
        QCOMPARE(requests.size(), std::size_t(3));
        QCOMPARE(requests[0].kind, ScriptedFileDialogs::Kind::Open);
        QCOMPARE(requests[0].filter, QStringLiteral("Kestrova Files (*.kvf)|*.kvf||"));
        QVERIFY(requests[0].scripted);
        QCOMPARE(requests[1].kind, ScriptedFileDialogs::Kind::Save);
        QCOMPARE(requests[1].defaultExtension, QStringLiteral("txt"));
        QVERIFY(requests[1].scripted);
        QVERIFY(!requests[2].scripted);  // nothing queued: cancelled
        QCOMPARE(requests[2].startFolder, std::string("/r"));
    }

    // Each case pairs a path with the expected start folder. A path whose folder exists starts
    // there, whether it names a file, the folder itself, or the folder with a trailing slash; a
    // missing folder or an empty path falls back to the home folder.
    void choosersStartInTheFolderOfThePathTheyAreAbout()
    {
        QTemporaryDir dir;
        // Only "data" is created, so the "gone" folder in the fourth case never exists.
        QVERIFY(QDir(dir.path()).mkpath("data"));
        const std::string data = dir.filePath("data").toStdString();
        const std::string home = QDir::homePath().toStdString();
        const std::pair<std::string, std::string> cases[] = {
            {data + "/Family.kvf", data},    // a file, even one not made yet
            {data, data},                    // a folder
            {data + "/", data},
            {data + "/gone/Family.kvf", home},  // its folder is missing
            {"", home},
        };
        for (const auto& [path, folder] : cases)
            QCOMPARE(folderToStartIn(path), folder);
    }
};

QTEST_MAIN(FileDialogsTest)
#include "FileDialogsTest.moc"
