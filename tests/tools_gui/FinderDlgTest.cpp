// The repository finder: its controls on opening, a search through its options into rows and the
// result count, the empty and failed searches, and what a row does when selected or double-clicked.
#include "controls/ControlId.h"
#include "repository/PasswordMap.h"
#include "repository/Reporter.h"
#include "settings/Translation.h"
#include "support/qt/ApplicationListProbe.h"
#include "tools/gui/CFinderDlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using kestrova::ApplicationValues;
using kestrova::CollectingReporter;
using kestrova::MessageIcon;
using kestrova::PasswordMap;
using kestrova::gui::CFinderDlg;
using kestrova::gui::findControl;
using namespace tool_list_test;

namespace {

// A name made on a Windows system: Windows-1252 bytes, not UTF-8.
const std::string OldCafeName = "Caf\xe9 Bar";

// name, user name, password, note, URL
void addEntries(PasswordMap& repository)
{
    // Mail's user name Ann.Smith matches ann only when case is ignored and not as a whole word.
    repository.addApplication("Mail", {"Ann.Smith", "ann-secret", "Mail account of the office", "https://mail.example.org", "", ""});
    // The note is long enough that a match in it shows only an excerpt; the password is what the
    // pin77 search finds.
    repository.addApplication("Bank", {"ann", "Pin7731", "card ending 4411, branch of Milano centro nord", "https://bank.example.com", "", ""});
    repository.addApplication(OldCafeName, {"guest", "cafe", "wifi of the bar", "", "", ""});
    // Annex Wiki matches ann by its name, so its other cells stay empty.
    repository.addApplication("Annex Wiki", {"editor", "wiki", "", "https://wiki.example.net", "", ""});
}

// Each test gets its own repository, a host recording shown applications and a reporter collecting
// messages; the dialog is built without a repository and is handed one with setRepository once the
// entries are in.
struct FinderFixture {
    PasswordMap repository;
    RecordingHost host;
    CollectingReporter reporter;
    // Declared last so it is destroyed before the host, reporter and repository it refers to.
    CFinderDlg dialog{host, reporter};

    FinderFixture()
    {
        addEntries(repository);
        dialog.setRepository(&repository);
    }

    QLineEdit* text() const { return findControl<QLineEdit>(&dialog, 1154); }
    QCheckBox* caseSensitive() const { return findControl<QCheckBox>(&dialog, 1153); }
    QCheckBox* wholeWords() const { return findControl<QCheckBox>(&dialog, 1150); }
    QTreeWidget* list() const { return findControl<QTreeWidget>(&dialog, 1151); }
    QLabel* count() const { return findControl<QLabel>(&dialog, 1155); }
    QPushButton* button(int id) const { return findControl<QPushButton>(&dialog, id); }

    // Sets every option on each call, so one search never inherits the checkboxes of the last,
    // then clicks Search (1152).
    void search(const QString& wanted, bool matchCase = false, bool words = false)
    {
        text()->setText(wanted);
        caseSensitive()->setChecked(matchCase);
        wholeWords()->setChecked(words);
        QTest::mouseClick(button(1152), Qt::LeftButton);
    }
};

QString builtMarkerLibrary()
{
    return QCoreApplication::applicationDirPath() + "/../lang/" + QString::fromLatin1(kestrova::MarkerLibraryFileName);
}

}  // namespace

class FinderDlgTest : public QObject {
    Q_OBJECT

private slots:
    void opensWithEmptyResultsAndFiveColumns()
    {
        FinderFixture f;
        f.dialog.show();
        QCOMPARE(kestrova::gui::controlId(&f.dialog), CFinderDlg::DialogId);
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Repository Finder"));
        QVERIFY(!f.dialog.windowIcon().isNull());

        QVERIFY(f.text() && f.text()->text().isEmpty());
        QCOMPARE(f.caseSensitive()->text(), QStringLiteral("Case Sensitive"));
        QCOMPARE(f.wholeWords()->text(), QStringLiteral("Whole Words Only"));
        QVERIFY(!f.caseSensitive()->isChecked());
        QVERIFY(!f.wholeWords()->isChecked());
        QCOMPARE(f.button(1152)->text(), QStringLiteral("Search"));
        // Search is the default button, which is what makes Return in the text field search in
        // enterInTheSearchEditSearches.
        QVERIFY(f.button(1152)->isDefault());
        QCOMPARE(f.button(2)->text(), QStringLiteral("Cancel"));

        QCOMPARE(headers(*f.list()), QStringList({"Application", "Username", "Password", "Url", "Notes"}));
        QCOMPARE(columnWidths(*f.list()), QList<int>({115, 115, 115, 115, 115}));
        QCOMPARE(f.list()->topLevelItemCount(), 0);
        QCOMPARE(f.count()->text(), QStringLiteral("Results : 0"));
    }

    void searchListsEachApplicationOnceInTheColumnThatMatched_data()
    {
        // Each row gives the searched text, the two options, the expected rows (the name plus the
        // one cell that matched) and the count label.
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("words");
        QTest::addColumn<QList<QStringList>>("expected");
        QTest::addColumn<QString>("count");

        // Rows in the table's order (byte order of the names); a user name wins over the note.
        QTest::newRow("user names and a name, lower-cased")
            << "ANN" << false << false
            << QList<QStringList>{{"Annex Wiki", "", "", "", ""}, {"Bank", "ann", "", "", ""}, {"Mail", "ann.smith", "", "", ""}}
            << "Results : 3";
        // Matching case drops Bank, whose user name is lower-case ann, and shows Ann.Smith as
        // stored.
        QTest::newRow("case sensitive, nothing lower-cased")
            << "Ann" << true << false
            << QList<QStringList>{{"Annex Wiki", "", "", "", ""}, {"Mail", "Ann.Smith", "", "", ""}} << "Results : 2";
        // Only Bank's user name, exactly ann, counts as a whole word; Annex and Ann.Smith only
        // contain it.
        QTest::newRow("whole words skip a word that merely contains the text")
            << "ann" << false << true << QList<QStringList>{{"Bank", "ann", "", "", ""}} << "Results : 1";
        // The Password cell shows the marker <TEXT FOUND> instead of the password it matched.
        QTest::newRow("password is never shown")
            << "pin77" << false << false << QList<QStringList>{{"Bank", "", "<TEXT FOUND>", "", ""}} << "Results : 1";
        // A match in the URL shows the whole address.
        QTest::newRow("address") << "example.net" << false << false
                                 << QList<QStringList>{{"Annex Wiki", "", "", "https://wiki.example.net", ""}}
                                 << "Results : 1";
        // The excerpt is 4411 plus the 25 characters after it, ", branch of milano centro",
        // lower-cased because case is ignored; the rest of the note, " nord", is cut.
        QTest::newRow("note excerpt: the text and 25 characters after it")
            << "4411" << false << false
            << QList<QStringList>{{"Bank", "", "", "", "4411, branch of milano centro"}} << "Results : 1";
        // The stored Windows-1252 bytes are shown decoded as é; guest matches in the user-name
        // column.
        QTest::newRow("a name stored in Windows-1252")
            << "guest" << false << false << QList<QStringList>{{QStringLiteral("Caf\u00e9 Bar"), "guest", "", "", ""}}
            << "Results : 1";
    }

    void searchListsEachApplicationOnceInTheColumnThatMatched()
    {
        QFETCH(QString, wanted);
        QFETCH(bool, matchCase);
        QFETCH(bool, words);
        QFETCH(QList<QStringList>, expected);
        QFETCH(QString, count);

        FinderFixture f;
        f.search(wanted, matchCase, words);
        QCOMPARE(rows(*f.list()), expected);
        QCOMPARE(f.count()->text(), count);
        // A search with results reports no message.
        QVERIFY(f.reporter.reports.empty());
    }

    void enterInTheSearchEditSearches()
    {
        FinderFixture f;
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
        f.text()->setFocus();
        QTest::keyClicks(f.text(), "wifi");
        // Return is typed into the field, not clicked on the button; only the café note mentions
        // wifi.
        QTest::keyClick(f.text(), Qt::Key_Return);
        QCOMPARE(firstColumn(*f.list()), QStringList({QStringLiteral("Caf\u00e9 Bar")}));
        QVERIFY(f.dialog.isVisible());
    }

    void textNotFoundEmptiesTheListAndSaysSo()
    {
        FinderFixture f;
        f.search("ann");
        // The first search fills three rows so the failed one below visibly clears them.
        QCOMPARE(f.list()->topLevelItemCount(), 3);

        f.search("nowhere");
        QCOMPARE(f.list()->topLevelItemCount(), 0);
        QCOMPARE(f.count()->text(), QStringLiteral("Results : 0"));
        // A failed search reports exactly one information message, in addition to clearing the
        // list.
        QCOMPARE(f.reporter.reports.size(), 1u);
        QCOMPARE(f.reporter.reports[0].text, std::string("Text not found"));
        QCOMPARE(f.reporter.reports[0].caption, std::string("Kestrova"));
        QVERIFY(f.reporter.reports[0].icon == MessageIcon::Information);
    }

    void emptyTextOrNoRepositoryFindsNothingSilently()
    {
        FinderFixture f;
        f.search("ann");
        // An empty text clears the earlier rows and reports nothing.
        f.search("");
        QCOMPARE(f.list()->topLevelItemCount(), 0);
        QCOMPARE(f.count()->text(), QStringLiteral("Results : 0"));

        RecordingHost host;
        CollectingReporter reporter;
        // A dialog never given a repository finds nothing for ann and stays silent too.
        CFinderDlg withoutRepository(host, reporter);
        findControl<QLineEdit>(&withoutRepository, 1154)->setText("ann");
        QTest::mouseClick(findControl<QPushButton>(&withoutRepository, 1152), Qt::LeftButton);
        QCOMPARE(findControl<QTreeWidget>(&withoutRepository, 1151)->topLevelItemCount(), 0);
        QCOMPARE(findControl<QLabel>(&withoutRepository, 1155)->text(), QStringLiteral("Results : 0"));

        QVERIFY(f.reporter.reports.empty());
        QVERIFY(reporter.reports.empty());
    }

    void selectingARowShowsItsApplicationAndDoubleClickCloses()
    {
        FinderFixture f;
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        // Each name contains an a; rows come in byte order: Annex Wiki, Bank, the café, Mail.
        f.search("a");  // every application
        QCOMPARE(f.list()->topLevelItemCount(), 4);

        // Row 1 is Bank and row 2 the café; a single click shows the application and leaves the
        // dialog open.
        clickRow(*f.list(), 1);
        clickRow(*f.list(), 2);
        // The names as stored, byte for byte, though the old one is shown decoded.
        QCOMPARE(f.host.shown, (std::vector<std::string>{"Bank", OldCafeName}));
        QVERIFY(f.dialog.isVisible());

        // clickRow with true on row 0 shows Annex Wiki and hides the dialog, the double click
        // named in the test.
        clickRow(*f.list(), 0, true);
        QCOMPARE(f.host.shown.back(), std::string("Annex Wiki"));
        QVERIFY(!f.dialog.isVisible());
    }

    void anotherRepositoryOrAPageAddressStartsWithoutRows()
    {
        FinderFixture f;
        f.search("ann");
        PasswordMap other;
        other.addApplication("Forum", {"ann", "x", "", "", "", ""});
        // Handing over another repository empties the list and the count even though the text ann
        // is still in the field.
        f.dialog.setRepository(&other);
        QCOMPARE(f.list()->topLevelItemCount(), 0);
        QCOMPARE(f.count()->text(), QStringLiteral("Results : 0"));
        // Searching again with the kept text now looks in the new repository only.
        QTest::mouseClick(f.button(1152), Qt::LeftButton);
        QCOMPARE(firstColumn(*f.list()), QStringList({"Forum"}));

        // prepareSearch fills the text field with the page address but, as the empty list and
        // reports show, does not search.
        f.dialog.prepareSearch("https://forum.example.org/login");
        QCOMPARE(f.text()->text(), QStringLiteral("https://forum.example.org/login"));
        QCOMPARE(f.list()->topLevelItemCount(), 0);
        QCOMPARE(f.count()->text(), QStringLiteral("Results : 0"));
        QVERIFY(f.reporter.reports.empty());  // nothing was searched
    }

    void resizingStretchesTheListOnlyWhenWide()
    {
        FinderFixture f;
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));

        f.dialog.resize(800, 500);
        // At 800 by 500 the list and text field are 778 wide and the five columns share it, 154
        // each, 770 in all; the buttons keep to the right edge.
        QTRY_COMPARE(f.list()->geometry(), QRect(11, 127, 778, 347));
        QCOMPARE(f.text()->geometry().topLeft(), QPoint(11, 29));
        QCOMPARE(f.text()->width(), 778);
        QCOMPARE(f.count()->y(), 475);
        QCOMPARE(f.button(1152)->x(), 630);
        QCOMPARE(f.button(2)->x(), 715);
        QCOMPARE(columnWidths(*f.list()), QList<int>({154, 154, 154, 154, 154}));

        f.dialog.resize(500, 300);
        QTRY_COMPARE(f.dialog.width(), 500);
        // Shrinking to 500 leaves every control where the wider size put it.
        QCOMPARE(f.list()->geometry(), QRect(11, 127, 778, 347));
        QCOMPARE(f.button(2)->x(), 715);
    }

    void opensMinimisedWithAMinimisedMainWindow()
    {
        // The dialog follows its owner: minimised only when the main window it is given is
        // minimised.
        for (const bool ownerMinimised : {false, true}) {
            QWidget mainWindow;
            if (ownerMinimised)
                mainWindow.showMinimized();
            else
                mainWindow.show();
            RecordingHost host;
            CollectingReporter reporter;
            CFinderDlg dialog(host, reporter, &mainWindow);
            dialog.show();
            QCOMPARE(dialog.isMinimized(), ownerMinimised);
        }
    }

    // Last: the language stays Italian for the rest of the process.
    void producedTextsAreItalianWithTheMarker()
    {
        QTemporaryDir programFolder;
        QVERIFY(QFile::copy(builtMarkerLibrary(), programFolder.filePath(kestrova::MarkerLibraryFileName)));
        // loadLanguage must find the copied marker library in the temporary folder for the checks
        // below to hold.
        QVERIFY(kestrova::loadLanguage(programFolder.path().toStdString()));

        FinderFixture f;
        // Produced texts, the headers here, switch to Italian; Password and Url read the same in
        // both.
        QCOMPARE(headers(*f.list()), QStringList({"Applicazione", "Nome utente", "Password", "Url", "Note"}));
        // The layout's own texts stay English.
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Repository Finder"));
        QCOMPARE(f.button(1152)->text(), QStringLiteral("Search"));

        f.search("ann");
        // The count label and the not-found message are produced texts too and follow the
        // language.
        QCOMPARE(f.count()->text(), QStringLiteral("Risultati : 3"));
        f.search("nowhere");
        QCOMPARE(f.count()->text(), QStringLiteral("Risultati : 0"));
        QCOMPARE(f.reporter.reports.at(0).text, std::string("Testo non trovato"));
    }
};

QTEST_MAIN(FinderDlgTest)
#include "FinderDlgTest.moc"
