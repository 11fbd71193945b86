// The expired-passwords list at a fixed "now": the rows on opening, "View" with another day at the
// time of day of opening, "Hide Passwords", and what a selected row does.
#include "controls/ControlId.h"
#include "repository/PasswordMap.h"
#include "repository/Reporter.h"
#include "settings/Translation.h"
#include "support/LocalTime.h"
#include "support/qt/ApplicationListProbe.h"
#include "tools/gui/CExpiredListDlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using kestrova::CollectingReporter;
using kestrova::PasswordMap;
using kestrova::gui::CExpiredListDlg;
using kestrova::gui::findControl;
using kestrova::test::localTime;
using namespace tool_list_test;

namespace {

// Every hidden password shows these nine asterisks, whatever its length: forum-pw has eight
// characters and the others seven.
const QString Hidden = QStringLiteral("*********");

// name, user name, password, note, URL, expiration
void addEntries(PasswordMap& repository)
{
    repository.addApplication("Bank", {"ann", "bank-pw", "", "", "01/03/2024 10:00:00", ""});
    // With no time, 15/02/2024 means 00:00 that day, so Forum is the earliest expiry and comes
    // first in every list.
    repository.addApplication("Forum", {"annie", "forum-pw", "", "", "15/02/2024", ""});  // midnight
    // 10 March 08:00 is after the fixed now, so Mail appears only once View is used with 10 March
    // or later.
    repository.addApplication("Mail", {"a.smith", "mail-pw", "", "", "10/03/2024 08:00:00", ""});
    // An empty expiration keeps Shop out of every list, even the widest view on 11 March.
    repository.addApplication("Shop", {"shopper", "shop-pw", "", "", "", ""});  // never expires
    // Expires exactly at the time of day the dialog opens, five days later.
    repository.addApplication("Wiki", {"editor", "wiki-pw", "", "", "10/03/2024 09:30:00", ""});
}

// Each test builds a fresh repository, a host that records which applications are shown and a
// reporter that collects messages; the clock passed to the dialog always returns 5 March 2024
// 09:30:00, so which entries count as expired never depends on the real time.
struct ExpiredFixture {
    PasswordMap repository;
    RecordingHost host;
    CollectingReporter reporter;
    // Declared last so it is destroyed before the repository, host and reporter it was given.
    std::unique_ptr<CExpiredListDlg> dialog;

    ExpiredFixture()
    {
        // Entries go in before the dialog is built: the rows checked right after construction,
        // without View, come from what the repository holds then.
        addEntries(repository);
        dialog = std::make_unique<CExpiredListDlg>(repository, host, reporter,
                                                   [] { return localTime(2024, 3, 5, 9, 30, 0); });
    }

    QDateEdit* date() const { return findControl<QDateEdit>(dialog.get(), 1133); }
    QTreeWidget* list() const { return findControl<QTreeWidget>(dialog.get(), 1139); }
    QCheckBox* hidePasswords() const { return findControl<QCheckBox>(dialog.get(), 1140); }
    QLabel* count() const { return findControl<QLabel>(dialog.get(), 1166); }
    QPushButton* button(int id) const { return findControl<QPushButton>(dialog.get(), id); }

    // Picks a day, then clicks View (1165); the dialog pairs that day with the 09:30 time of day
    // it opened at, as the data rows below show.
    void view(QDate day)
    {
        date()->setDate(day);
        QTest::mouseClick(button(1165), Qt::LeftButton);
    }
    // Column 3 is Password, the fourth of the headers checked on opening.
    QStringList passwordColumn() const
    {
        QStringList cells;
        for (const QStringList& row : rows(*list()))
            cells << row.at(3);
        return cells;
    }
};

// The marker library is looked for in a lang folder beside the test binary's folder; the Italian
// test copies it into a temporary program folder for loadLanguage.
QString builtMarkerLibrary()
{
    return QCoreApplication::applicationDirPath() + "/../lang/" + QString::fromLatin1(kestrova::MarkerLibraryFileName);
}

}  // namespace

class ExpiredListDlgTest : public QObject {
    Q_OBJECT

private slots:
    void opensWithWhatExpiredBeforeNowEarliestFirst()
    {
        ExpiredFixture f;
        f.dialog->show();
        QCOMPARE(kestrova::gui::controlId(f.dialog.get()), CExpiredListDlg::DialogId);
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Expired Passwords List"));
        QVERIFY(!f.dialog->windowIcon().isNull());

        QCOMPARE(f.date()->date(), QDate(2024, 3, 5));
        QCOMPARE(f.date()->displayFormat(), QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(f.hidePasswords()->text(), QStringLiteral("Hide Passwords"));
        QVERIFY(f.hidePasswords()->isChecked());
        QCOMPARE(f.button(1165)->text(), QStringLiteral("View"));
        QCOMPARE(f.button(1)->text(), QStringLiteral("Cancel"));

        QCOMPARE(headers(*f.list()), QStringList({"Application", "Expiration", "Username", "Password"}));
        // At 09:30 on 5 March only Forum and Bank have passed; each expiration is shown as stored,
        // date alone or with its time.
        QCOMPARE(rows(*f.list()), (QList<QStringList>{{"Forum", "15/02/2024", "annie", Hidden},
                                                      {"Bank", "01/03/2024 10:00:00", "ann", Hidden}}));
        // The columns keep their widths, but an expiry is never cut: Expiration is at least as wide
        // as its widest text.
        const QList<int> widths = columnWidths(*f.list());
        QCOMPARE(widths.size(), 4);
        QCOMPARE(widths[0], 130);
        QCOMPARE(widths[2], 170);
        QCOMPARE(widths[3], 150);
        const QAbstractItemView& view = *f.list();
        // Only the Expiration width is checked loosely: at least 127 and at least what its widest
        // text needs.
        QVERIFY2(widths[1] >= 127 && widths[1] >= view.sizeHintForColumn(1),
                 qPrintable(QStringLiteral("%1 < %2").arg(widths[1]).arg(view.sizeHintForColumn(1))));
        for (int row = 0; row < f.list()->topLevelItemCount(); ++row)
            QVERIFY(!f.list()->topLevelItem(row)->icon(0).isNull());
        QCOMPARE(f.count()->text(), QStringLiteral("Results : 2"));
        QCOMPARE(f.dialog->items().size(), 2u);

        // Cancel has id 1 here; it hides the dialog without any message.
        QTest::mouseClick(f.button(1), Qt::LeftButton);
        QVERIFY(!f.dialog->isVisible());
        QVERIFY(f.reporter.reports.empty());
    }

    void viewListsWhatExpiredBeforeThePickedDayAtTheTimeOfOpening_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("count");

        QTest::newRow("before everything") << QDate(2024, 2, 1) << QStringList{} << "Results : 0";
        // 15 February at 09:30 is after Forum's midnight and before Bank's 1 March, so only Forum
        // is listed.
        QTest::newRow("the date alone means midnight") << QDate(2024, 2, 15) << QStringList{"Forum"} << "Results : 1";
        // 09:30 on the 10th: Mail expired at 08:00 that morning, Wiki expires at that very moment.
        QTest::newRow("the time of day of opening; an expiration equal to it has not passed")
            << QDate(2024, 3, 10) << QStringList{"Forum", "Bank", "Mail"} << "Results : 3";
        // On 11 March at 09:30 everything but Shop has passed, Wiki included.
        QTest::newRow("a day later") << QDate(2024, 3, 11) << QStringList{"Forum", "Bank", "Mail", "Wiki"}
                                     << "Results : 4";
    }

    void viewListsWhatExpiredBeforeThePickedDayAtTheTimeOfOpening()
    {
        QFETCH(QDate, day);
        QFETCH(QStringList, names);
        QFETCH(QString, count);

        ExpiredFixture f;
        f.view(day);
        QCOMPARE(firstColumn(*f.list()), names);
        QCOMPARE(f.count()->text(), count);
        // Hide Passwords starts checked, so every listed row, however many, shows the mask.
        QCOMPARE(f.passwordColumn(), QStringList(names.size(), Hidden));
    }

    void hidePasswordsTogglesThePasswordColumn()
    {
        ExpiredFixture f;
        // Clicking unchecks the box and reveals the passwords already listed.
        f.hidePasswords()->click();
        QCOMPARE(f.passwordColumn(), QStringList({"forum-pw", "bank-pw"}));
        // Rows made while the passwords are shown show them too.
        f.view(QDate(2024, 3, 11));
        QCOMPARE(f.passwordColumn(), QStringList({"forum-pw", "bank-pw", "mail-pw", "wiki-pw"}));
        f.hidePasswords()->click();
        QCOMPARE(f.passwordColumn(), QStringList(4, Hidden));
    }

    void selectingARowShowsItsApplication()
    {
        ExpiredFixture f;
        f.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        // Row 1 is Bank and row 0 Forum; host.shown keeps them in click order and the dialog stays
        // open.
        clickRow(*f.list(), 1);
        clickRow(*f.list(), 0);
        QCOMPARE(f.host.shown, (std::vector<std::string>{"Bank", "Forum"}));
        QVERIFY(f.dialog->isVisible());
    }

    void resizingStretchesTheListOnlyWhenWide()
    {
        ExpiredFixture f;
        f.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));

        f.dialog->resize(700, 400);
        // QTRY_COMPARE waits for the layout to settle after the resize. At 700 by 400 the list is
        // 678 wide and the four columns get 168 each, 672 in all.
        QTRY_COMPARE(f.list()->geometry(), QRect(11, 41, 678, 317));
        QCOMPARE(f.count()->y(), 375);
        QCOMPARE(f.button(1165)->x(), 537);
        QCOMPARE(f.button(1)->x(), 615);
        QCOMPARE(columnWidths(*f.list()), QList<int>({168, 168, 168, 168}));

        f.dialog->resize(520, 300);
        QTRY_COMPARE(f.dialog->width(), 520);
        // Narrowing to 520 leaves the list at its earlier size: the list only stretches when the
        // dialog grows.
        QCOMPARE(f.list()->geometry(), QRect(11, 41, 678, 317));
    }

    // Last: the language stays Italian for the rest of the process.
    void producedTextsAreItalianWithTheMarker()
    {
        QTemporaryDir programFolder;
        QVERIFY(QFile::copy(builtMarkerLibrary(), programFolder.filePath(kestrova::MarkerLibraryFileName)));
        // loadLanguage is given the temporary folder holding the copied marker library and must
        // succeed for the texts below to change.
        QVERIFY(kestrova::loadLanguage(programFolder.path().toStdString()));

        ExpiredFixture f;
        QCOMPARE(headers(*f.list()), QStringList({"Applicazione", "Scadenza", "Nome utente", "Password"}));
        QCOMPARE(f.count()->text(), QStringLiteral("Risultati : 2"));
        // The checkbox text comes from the layout and stays English while the produced headers and
        // count change.
        QCOMPARE(f.hidePasswords()->text(), QStringLiteral("Hide Passwords"));
    }
};

QTEST_MAIN(ExpiredListDlgTest)
#include "ExpiredListDlgTest.moc"
