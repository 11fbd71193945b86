// The export dialog: format radios, the file chosen with "Browse", and what OK hands back.
#include "app/CExportDlg.h"
#include "app/FileDialogs.h"
#include "controls/ControlId.h"
#include "support/qt/ScriptedFileDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace kestrova::app;
using kestrova::gui::findControl;

// Registers ExportFormat with the meta-type system, which QTest::addColumn<ExportFormat> and
// QFETCH in the okHandsBack… data rows need in order to compile.
Q_DECLARE_METATYPE(kestrova::app::ExportFormat)

namespace {

// The filter each radio is expected to send to the save chooser: description and pattern pairs
// separated by '|' and closed by "||". browseAsksForTheFileOfTheSelectedFormat compares them
// character for character, so any change to the dialog's captions or patterns must be made here
// too.
const QString TextFilter = QStringLiteral("Plain Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
const QString CsvFilter = QStringLiteral("Comma Separated Values (*.csv)|*.csv|All Files (*.*)|*.*||");
const QString XmlFilter = QStringLiteral("eXtensible Markup Language Files (*.xml)|*.xml|All Files (*.*)|*.*||");

// A path with a non-ASCII letter, as UTF-8 bytes.
const std::string ChosenPath = "/home/ann/esportazione \xc3\xa8.txt";

// Each test builds its own fixture. `files` is declared before `dialog`, so it is built first and
// destroyed last, which keeps it alive for as long as the dialog holds it. The start folder passed
// here is the one the Browse request must carry.
struct ExportFixture {
    ScriptedFileDialogs files;
    CExportDlg dialog{files, "/home/ann/Documents"};

    // Each call looks the control up again by its numeric id and yields nullptr when that id is
    // absent. The caption checks in the first test tie 1 to OK, 2 to Cancel and 1022 to Browse.
    QRadioButton* radio(int id) const { return findControl<QRadioButton>(&dialog, id); }
    QLineEdit* pathEdit() const { return findControl<QLineEdit>(&dialog, 1089); }
    QPushButton* button(int id) const { return findControl<QPushButton>(&dialog, id); }

    void select(int radioId) { QTest::mouseClick(radio(radioId), Qt::LeftButton); }
    void browse() { QTest::mouseClick(button(1022), Qt::LeftButton); }
    // The path is queued before the click, so the chooser that the click opens is answered with
    // it.
    void browseTo(const std::string& path)
    {
        files.queuePath(path);
        browse();
    }
};

}  // namespace

class CExportDlgTest : public QObject {
    Q_OBJECT

private slots:
    void opensWithTheTextModelSelectedAndNoFile()
    {
        ExportFixture f;
        f.dialog.show();
        QCOMPARE(kestrova::gui::controlId(&f.dialog), CExportDlg::DialogId);
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Export Repository"));

        // Every label is collected once. hasLabel then compares whole texts, including their
        // leading spaces and line breaks.
        const QList<QLabel*> labels = f.dialog.findChildren<QLabel*>();
        const auto hasLabel = [&](const QString& text) {
            return std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) { return label->text() == text; });
        };
        QVERIFY(hasLabel(" You can export Repository to an intelligible file.\n"
                         " WARNING: this operation can be unsafe if you\n"
                         " want to keep secret data safe."));

        const struct {
            int id;
            const char* caption;
            const char* description;
        } choices[] = {
            {1017, "Repository Model (Plain Text) File", "Choose this option if you want also repair your repository"},
            {1018, "Comma Separated Values (CSV) File", "Application data list, comma separated"},
            {1019, "EXtensible Markup Language (XML) File", "Applications data in a tagged tree"},
        };
        for (const auto& choice : choices) {
            QVERIFY(f.radio(choice.id));
            QCOMPARE(f.radio(choice.id)->text(), QString::fromLatin1(choice.caption));
            // At the start only the text-model radio (1017) is checked; the other two must be
            // unchecked.
            QCOMPARE(f.radio(choice.id)->isChecked(), choice.id == 1017);
            QVERIFY2(hasLabel(QString::fromLatin1(choice.description)), choice.description);
        }

        QVERIFY(f.pathEdit()->text().isEmpty());
        QVERIFY(f.pathEdit()->isReadOnly());
        QCOMPARE(f.button(1022)->text(), QStringLiteral("Browse"));
        QCOMPARE(f.button(1)->text(), QStringLiteral("OK"));
        QCOMPARE(f.button(2)->text(), QStringLiteral("Cancel"));
        // OK stays disabled until a file has been chosen.
        QVERIFY(!f.button(1)->isEnabled());

        // Without a file, Return does not accept the dialog.
        QTest::keyClick(&f.dialog, Qt::Key_Return);
        QVERIFY(f.dialog.isVisible());
        // No chooser request was made either, so Return did not trigger Browse.
        QVERIFY(f.files.requests().empty());
    }

    void radiosAreExclusive()
    {
        ExportFixture f;
        f.dialog.show();
        f.select(1018);
        QVERIFY(f.radio(1018)->isChecked());
        QVERIFY(!f.radio(1017)->isChecked());
        f.select(1019);
        QVERIFY(f.radio(1019)->isChecked());
        QVERIFY(!f.radio(1018)->isChecked());
    }

    void browseAsksForTheFileOfTheSelectedFormat_data()
    {
        QTest::addColumn<int>("radioId");
        QTest::addColumn<QString>("filter");
        QTest::newRow("text model") << 1017 << TextFilter;
        QTest::newRow("csv") << 1018 << CsvFilter;
        QTest::newRow("xml") << 1019 << XmlFilter;
    }

    void browseAsksForTheFileOfTheSelectedFormat()
    {
        QFETCH(int, radioId);
        QFETCH(QString, filter);
        ExportFixture f;
        f.dialog.show();
        f.select(radioId);
        f.browseTo(ChosenPath);

        // One click gives exactly one Save request. Its default extension is "txt" whichever
        // format is selected, and its folder is the one given to the constructor.
        QCOMPARE(f.files.requests().size(), std::size_t(1));
        const ScriptedFileDialogs::Request& request = f.files.requests()[0];
        QCOMPARE(request.kind, ScriptedFileDialogs::Kind::Save);
        QCOMPARE(request.filter, filter);
        QCOMPARE(request.defaultExtension, QStringLiteral("txt"));
        QCOMPARE(request.startFolder, std::string("/home/ann/Documents"));
        // The edit must show the path decoded as UTF-8, so any other decoding of the non-ASCII
        // byte pair fails this compare.
        QCOMPARE(f.pathEdit()->text(), QString::fromUtf8(ChosenPath));
        QVERIFY(f.button(1)->isEnabled());
    }

    void cancelledBrowseChangesNothing()
    {
        ExportFixture f;
        f.dialog.show();
        f.files.queueCancel();
        f.browse();
        // A cancelled chooser is still recorded as a request, but it leaves the edit empty and OK
        // disabled.
        QCOMPARE(f.files.requests().size(), std::size_t(1));
        QVERIFY(f.pathEdit()->text().isEmpty());
        QVERIFY(!f.button(1)->isEnabled());

        // A chosen file survives a later cancelled chooser.
        f.browseTo("/home/ann/first.txt");
        f.files.queueCancel();
        f.browse();
        QCOMPARE(f.pathEdit()->text(), QStringLiteral("/home/ann/first.txt"));
        QVERIFY(f.button(1)->isEnabled());
        QTest::mouseClick(f.button(1), Qt::LeftButton);
        QCOMPARE(f.dialog.path(), std::string("/home/ann/first.txt"));
    }

    void okHandsBackThePathAndTheFormatSelectedThen_data()
    {
        QTest::addColumn<int>("radioId");
        QTest::addColumn<ExportFormat>("format");
        QTest::newRow("text model") << 1017 << ExportFormat::TextModel;
        QTest::newRow("csv") << 1018 << ExportFormat::Csv;
        QTest::newRow("xml") << 1019 << ExportFormat::Xml;
    }

    void okHandsBackThePathAndTheFormatSelectedThen()
    {
        QFETCH(int, radioId);
        QFETCH(ExportFormat, format);
        ExportFixture f;
        f.dialog.show();
        f.browseTo(ChosenPath);
        // The radio is chosen after browsing, so the format that path() and format() report is
        // read when OK is pressed, not when the file was chosen.
        f.select(radioId);  // the radio counts as it stands when OK is pressed
        QTest::mouseClick(f.button(1), Qt::LeftButton);

        QVERIFY(!f.dialog.isVisible());
        QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(f.dialog.path(), ChosenPath);
        QCOMPARE(f.dialog.format(), format);
    }

    void execReturnsAcceptedForOk()
    {
        ExportFixture f;
        f.files.queuePath("/home/ann/list.csv");
        // exec() runs its own event loop, so the clicks are posted with singleShot(0) and run
        // inside that loop. The path is queued before exec so that the Browse inside the lambda is
        // answered.
        QTimer::singleShot(0, &f.dialog, [&f] {
            f.select(1018);
            f.browse();
            QTest::mouseClick(f.button(1), Qt::LeftButton);
        });
        QCOMPARE(f.dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(f.dialog.path(), std::string("/home/ann/list.csv"));
        QCOMPARE(f.dialog.format(), ExportFormat::Csv);
    }

    void cancelRejects_data()
    {
        QTest::addColumn<bool>("fileChosen");
        QTest::newRow("no file") << false;
        QTest::newRow("file chosen") << true;
    }

    void cancelRejects()
    {
        QFETCH(bool, fileChosen);
        ExportFixture f;
        if (fileChosen)
            f.files.queuePath(ChosenPath);
        // fileChosen is captured by value. Cancel must reject whether or not a file was chosen
        // first.
        QTimer::singleShot(0, &f.dialog, [&f, fileChosen] {
            if (fileChosen)
                f.browse();
            QTest::mouseClick(f.button(2), Qt::LeftButton);
        });
        QCOMPARE(f.dialog.exec(), int(QDialog::Rejected));
        QVERIFY(!f.dialog.isVisible());
    }
};

// Creates the application and runs each private slot, with each _data function feeding its test.
// The moc include is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(CExportDlgTest)
#include "CExportDlgTest.moc"
