// The strength calculator window: the total, the meter and the bars it shows for a rating,
// "Hide Password" and "Calculate" against the real word list and an open repository.
#include "tools/gui/CPwdStrengthDlg.h"

#include "controls/CColorEdit.h"
#include "controls/ControlId.h"
#include "settings/Translation.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <string>

using kestrova::ApplicationValues;
using kestrova::PasswordMap;
using kestrova::StrengthRating;
using kestrova::gui::CColorEdit;
using kestrova::gui::CPwdStrengthDlg;
using kestrova::gui::findControl;
using kestrova::gui::PasswordStrengthHost;

namespace {

// Calculate and Cancel use the dialog's standard button ids 1 and 2, while the other controls have
// their own numbers.
enum : int {
    Calculate = 1,
    Cancel = 2,
    HidePassword = 1061,
    StrengthLabel = 1088,
    PasswordEdit = 1113,
};

// Twelve asterisks and a trailing space. The hidden, disabled edit shows this in place of the
// stored password.
const QString Placeholder = QStringLiteral("************ ");

// The program's folder as the build lays it out: the real word list is in bin/, beside the folder
// of the test programs.
std::string programFolder()
{
    return (QCoreApplication::applicationDirPath() + "/../bin").toStdString();
}

// The main window's side: whichever repository it has open at the moment.
struct RepositoryHost : PasswordStrengthHost {
    // Null means no repository is open. Tests change this pointer between calculations.
    const PasswordMap* open = nullptr;
    const PasswordMap* openRepository() const override { return open; }
};

struct StrengthFixture {
    RepositoryHost host;
    // host is declared first, so it is built before the dialog that keeps a reference to it.
    CPwdStrengthDlg dialog{programFolder(), host};

    QLineEdit* edit() const { return findControl<QLineEdit>(&dialog, PasswordEdit); }
    QCheckBox* hide() const { return findControl<QCheckBox>(&dialog, HidePassword); }
    QString strengthText() const { return findControl<QLabel>(&dialog, StrengthLabel)->text(); }
    CColorEdit* cell(int index) const
    {
        return findControl<CColorEdit>(&dialog, CPwdStrengthDlg::MeterCellIds[std::size_t(index)]);
    }
    int bar(int id) const { return findControl<QProgressBar>(&dialog, id)->value(); }
    QString percent(int id) const { return findControl<QLabel>(&dialog, id)->text(); }

    // The colours of the meter, lowest cell first: 'r'ed, 'y'ellow, 'g'reen or 'w'hite.
    QString meter() const
    {
        QString colours;
        for (int index = 0; index < CPwdStrengthDlg::MeterCells; ++index) {
            const QColor colour = cell(index)->backgroundColor();
            // Any colour other than the four gives '?', so the comparison with the expected meter
            // fails.
            colours += colour == QColor(Qt::red)      ? 'r'
                       : colour == QColor(Qt::yellow) ? 'y'
                       : colour == QColor(Qt::green)  ? 'g'
                       : colour == QColor(Qt::white)  ? 'w'
                                                      : '?';
        }
        return colours;
    }
    // Bar values and percent labels of Length, Static Rules and Dictionaries.
    QList<int> bars() const { return {bar(1191), bar(1159), bar(1160)}; }
    QStringList percents() const { return {percent(1188), percent(1189), percent(1190)}; }

    void click(int id) { findControl<QAbstractButton>(&dialog, id)->click(); }
    void typePassword(const QString& text)
    {
        // Typing over the whole text (insert() takes characters keyClicks cannot send).
        edit()->selectAll();
        edit()->insert(text);
    }
};

// The total is a whole percent, and each class score is a fraction from 0 to 1, so 0.6 shows as
// 60.
StrengthRating ratingOf(int total, double length = 0, double staticRules = 0, double dictionaries = 0)
{
    return {total, length, staticRules, dictionaries};
}

}  // namespace

class PwdStrengthDlgTest : public QObject {
    Q_OBJECT

private slots:
    void opensHiddenWithEmptyScores()
    {
        StrengthFixture f;
        // Building the dialog does not show it. showRating and showFor do.
        QVERIFY(!f.dialog.isVisible());
        QCOMPARE(kestrova::gui::controlId(&f.dialog), 223);
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Password Strength Calculator"));

        QVERIFY(f.hide()->isChecked());
        QCOMPARE(f.hide()->text(), QStringLiteral("Hide Password"));
        // The dialog opens in the hidden state: placeholder text, password echo and a disabled
        // edit.
        QCOMPARE(f.edit()->text(), Placeholder);
        QCOMPARE(f.edit()->echoMode(), QLineEdit::Password);
        QVERIFY(!f.edit()->isEnabled());
        QCOMPARE(f.dialog.storedPassword(), std::string());

        QCOMPARE(findControl<QLabel>(&f.dialog, 1087)->text(), QStringLiteral("Password:"));
        QCOMPARE(f.strengthText(), QStringLiteral("Strength:"));
        // The meter has eleven cells, all white before any rating.
        QCOMPARE(f.meter(), QStringLiteral("wwwwwwwwwww"));
        for (int id : {1191, 1159, 1160}) {
            QCOMPARE(findControl<QProgressBar>(&f.dialog, id)->minimum(), 0);
            QCOMPARE(findControl<QProgressBar>(&f.dialog, id)->maximum(), 100);
        }
        QCOMPARE(f.bars(), (QList<int>{0, 0, 0}));

        auto* calculate = findControl<QPushButton>(&f.dialog, Calculate);
        QCOMPARE(calculate->text(), QStringLiteral("Calculate"));
        QVERIFY(calculate->isDefault());
        QCOMPARE(findControl<QPushButton>(&f.dialog, Cancel)->text(), QStringLiteral("Cancel"));
    }

    // 1 to 10 light one cell, 11 lights two, 91 to 99 light ten, and only 100 lights all eleven.
    // Cells 1 to 5 are red, 6 to 8 yellow and 9 to 11 green.
    void meterLightsACellForEachTenth_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("meter");

        QTest::newRow("0") << 0 << "wwwwwwwwwww";
        QTest::newRow("1") << 1 << "rwwwwwwwwww";
        QTest::newRow("10") << 10 << "rwwwwwwwwww";
        QTest::newRow("11") << 11 << "rrwwwwwwwww";
        QTest::newRow("50") << 50 << "rrrrrwwwwww";
        QTest::newRow("51") << 51 << "rrrrrywwwww";
        QTest::newRow("80") << 80 << "rrrrryyywww";
        QTest::newRow("81") << 81 << "rrrrryyygww";
        QTest::newRow("97") << 97 << "rrrrryyyggw";
        QTest::newRow("99") << 99 << "rrrrryyyggw";
        QTest::newRow("100") << 100 << "rrrrryyyggg";
    }

    void meterLightsACellForEachTenth()
    {
        QFETCH(int, total);
        QFETCH(QString, meter);

        StrengthFixture f;
        f.dialog.showRating("Xy7#abcdef", ratingOf(100));  // a full meter first: showing resets it
        f.dialog.showRating("Xy7#abcdef", ratingOf(total));
        QCOMPARE(f.meter(), meter);
        // After a rating the label reads "Strength : N%" with spaces around the colon, unlike the
        // initial "Strength:".
        QCOMPARE(f.strengthText(), QStringLiteral("Strength : %1%").arg(total));
        QVERIFY(f.dialog.isVisible());
    }

    void theLongestTotalKeepsItsDistanceFromTheMeter()
    {
        StrengthFixture f;
        f.dialog.showRating("Xy7#abcdef", ratingOf(100));
        QApplication::processEvents();  // the layout follows the new text
        const auto* total = findControl<QLabel>(&f.dialog, StrengthLabel);
        // The text end is measured from the label's left edge plus the width of "Strength : 100%",
        // the widest total.
        const int textEnd = total->geometry().left() + total->fontMetrics().horizontalAdvance(total->text());
        const int gap = f.cell(0)->geometry().left() - textEnd;
        // The first meter cell must start at least one average character width after that text
        // end.
        QVERIFY2(gap >= total->fontMetrics().averageCharWidth(), qPrintable(QString::number(gap)));
    }

    // A bar takes the score in hundredths, cut; its label rounds.
    void barsCutAndLabelsRound()
    {
        StrengthFixture f;
        f.dialog.showRating("Xy7#abcdef", ratingOf(55, 0.6, 0.596, 0.999));
        // 0.596 gives a bar of 59 but a label of 60%, and 0.999 gives 99 and 100%.
        QCOMPARE(f.bars(), (QList<int>{60, 59, 99}));
        QCOMPARE(f.percents(), (QStringList{"60%", "60%", "100%"}));
        // A zero rating clears every bar and label, whatever the previous rating showed.
        f.dialog.showRating("Xy7#abcdef", ratingOf(0));
        QCOMPARE(f.bars(), (QList<int>{0, 0, 0}));
        QCOMPARE(f.percents(), (QStringList{"0%", "0%", "0%"}));
    }

    void emptyPasswordShowsZero()
    {
        StrengthFixture f;
        // An empty password shows 0% and a blank meter, whatever rating is given, and stores
        // nothing.
        f.dialog.showRating("", ratingOf(80, 1, 1, 1));
        QCOMPARE(f.strengthText(), QStringLiteral("Strength : 0%"));
        QCOMPARE(f.meter(), QStringLiteral("wwwwwwwwwww"));
        QCOMPARE(f.dialog.storedPassword(), std::string());
    }

    void calculateRatesWithTheWordList_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("strength");
        QTest::addColumn<QString>("meter");
        QTest::addColumn<QList<int>>("bars");
        QTest::addColumn<QStringList>("percents");

        // Two characters score nothing in any class.
        QTest::newRow("two characters") << "ab"
                                        << "Strength : 0%"
                                        << "wwwwwwwwwww" << QList<int>{0, 0, 0} << QStringList{"0%", "0%", "0%"};
        // Twenty small letters, no word: the search space raises the classes to 0.9.
        QTest::newRow("twenty small letters") << "qzvxkwqzvxkwqzvxkwqz"
                                              << "Strength : 97%"
                                              << "rrrrryyyggw" << QList<int>{100, 90, 100}
                                              << QStringList{"100%", "90%", "100%"};
        // A listed word: only the repository test counts among the dictionaries.
        QTest::newRow("listed word") << "abandonment"
                                     << "Strength : 20%"
                                     << "rrwwwwwwwww" << QList<int>{20, 0, 30} << QStringList{"20%", "0%", "30%"};
    }

    void calculateRatesWithTheWordList()
    {
        QFETCH(QString, password);
        QFETCH(QString, strength);
        QFETCH(QString, meter);
        QFETCH(QList<int>, bars);
        QFETCH(QStringList, percents);

        StrengthFixture f;
        // An empty repository is opened, so the repository comparison runs but finds no entry.
        PasswordMap repository;
        f.host.open = &repository;
        // Unticking Hide Password enables the edit so the password can be typed in.
        f.hide()->click();
        f.typePassword(password);
        f.click(Calculate);
        QCOMPARE(f.dialog.storedPassword(), password.toStdString());
        QCOMPARE(f.strengthText(), strength);
        QCOMPARE(f.meter(), meter);
        QCOMPARE(f.bars(), bars);
        QCOMPARE(f.percents(), percents);
    }

    // The rating compares with the repository open when it is made, or with nothing.
    void calculateComparesWithTheRepositoryOpenNow()
    {
        StrengthFixture f;
        // With no repository open, the dictionaries score stays at 100%.
        f.dialog.showFor("zqxvbnjk42");
        QCOMPARE(f.percent(1190), QStringLiteral("100%"));

        PasswordMap repository;
        // An entry whose first value is the password without its last two digits lowers the
        // dictionaries score to 70%.
        repository.addApplication("Mail", ApplicationValues{"zqxvbnjk", "pw", "", "", "", ""});
        f.host.open = &repository;
        f.click(Calculate);
        QCOMPARE(f.dialog.storedPassword(), std::string("zqxvbnjk42"));
        QCOMPARE(f.percent(1190), QStringLiteral("70%"));

        PasswordMap other;
        // With an empty repository open at the moment of Calculate, the score returns to 100%, so
        // no earlier comparison is kept.
        f.host.open = &other;
        f.click(Calculate);
        QCOMPARE(f.percent(1190), QStringLiteral("100%"));
    }

    // The edit's text is the password, except the placeholder; hiding shows the placeholder in a
    // disabled edit, showing brings the password back to edit.
    void hidePasswordAndCalculateKeepThePassword()
    {
        StrengthFixture f;
        f.dialog.showFor("first word");
        // showFor puts the password itself into the edit, shown as asterisks and disabled, not the
        // placeholder.
        QCOMPARE(f.edit()->text(), QStringLiteral("first word"));
        QCOMPARE(f.edit()->echoMode(), QLineEdit::Password);
        QVERIFY(!f.edit()->isEnabled());

        // Unticking shows the text in plain form and makes it editable.
        f.click(HidePassword);
        QVERIFY(f.edit()->isEnabled());
        QCOMPARE(f.edit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(f.edit()->text(), QStringLiteral("first word"));

        // The typed word contains a two-byte UTF-8 character. storedPassword keeps the UTF-8
        // bytes.
        f.typePassword(QString::fromUtf8("s\xC3\xA9""cond"));
        // Ticking again stores what the edit holds, then replaces it with the placeholder.
        f.click(HidePassword);
        QCOMPARE(f.dialog.storedPassword(), std::string("s\xC3\xA9""cond"));
        QCOMPARE(f.edit()->text(), Placeholder);
        QCOMPARE(f.edit()->echoMode(), QLineEdit::Password);
        QVERIFY(!f.edit()->isEnabled());

        // Calculating shows the password again, still behind asterisks.
        f.click(Calculate);
        QCOMPARE(f.dialog.storedPassword(), std::string("s\xC3\xA9""cond"));
        QCOMPARE(f.edit()->text(), QString::fromUtf8("s\xC3\xA9""cond"));
        QCOMPARE(f.edit()->echoMode(), QLineEdit::Password);
        f.click(HidePassword);
        // After Calculate the edit holds the password rather than the placeholder, so unticking
        // shows the password.
        QCOMPARE(f.edit()->text(), QString::fromUtf8("s\xC3\xA9""cond"));
        QVERIFY(f.edit()->isEnabled());
    }

    void showBringsTheWindowUpAndCancelHidesIt()
    {
        StrengthFixture f;
        f.dialog.showFor("abc");
        QVERIFY(f.dialog.isVisible());
        f.click(Cancel);
        QVERIFY(!f.dialog.isVisible());
        // Cancel only hides the window and keeps the stored password.
        QCOMPARE(f.dialog.storedPassword(), std::string("abc"));
        f.dialog.showFor("abcd");
        QVERIFY(f.dialog.isVisible());
    }

    // The title and the strength line are the program's own texts: Italian with the marker
    // library; the layout stays English.
    void titleAndStrengthLineFollowTheLanguage()
    {
        QTemporaryDir italian;
        const QString marker = QCoreApplication::applicationDirPath() + "/../lang/" + kestrova::MarkerLibraryFileName;
        // The marker library is copied into an empty temporary folder, and that folder is then
        // loaded as the language folder.
        QVERIFY2(QFile::copy(marker, italian.filePath(kestrova::MarkerLibraryFileName)), qPrintable(marker));
        QVERIFY(kestrova::loadLanguage(italian.path().toStdString()));
        {
            StrengthFixture f;
            f.dialog.showRating("abcdef", ratingOf(42));
            QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Calcolo della Robustezza della Password"));
            QCOMPARE(f.strengthText(), QStringLiteral("Robustezza : 42%"));
            // The checkbox caption is not translated and stays English.
            QCOMPARE(f.hide()->text(), QStringLiteral("Hide Password"));
        }
        QTemporaryDir english;
        // After the fixture is gone, an empty temporary folder is loaded; its result is not
        // checked.
        kestrova::loadLanguage(english.path().toStdString());
    }
};

QTEST_MAIN(PwdStrengthDlgTest)
#include "PwdStrengthDlgTest.moc"
