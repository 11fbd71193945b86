// The password generator window: its controls and their states, what Generate makes from them,
// and what Copy and Strength hand to the main window.
#include "tools/gui/CPwdStrengthDlg.h"
#include "tools/gui/PasswordGeneratorDlg.h"
#include "controls/SpinArrows.h"

#include "controls/ControlId.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

using kestrova::PasswordMap;
using kestrova::gui::CPwdStrengthDlg;
using kestrova::gui::findControl;
using kestrova::gui::PasswordGeneratorDlg;
using kestrova::gui::PasswordGeneratorHost;
using kestrova::gui::PasswordStrengthHost;
using kestrova::gui::SpinArrows;

namespace {

// Control numbers of the window.
enum : int {
    // These are the numeric ids the window gives its controls, and findControl looks them up.
    // Cancel uses the standard cancel id 2, not a number from the 1000 range.
    Password = 1002,
    Copy = 1009,
    Generate = 1011,
    Spin = 1012,
    Strength = 1013,
    Length = 1015,
    Letters = 1017,
    Numbers = 1018,
    Both = 1019,
    CaseSensitive = 1061,
    SpecialSet = 1089,
    Special = 1091,
    Mnemonic = 1092,
    Language = 1121,
    Cancel = 2,
};

// The default special characters, as the window shows them.
const QString DefaultSet = QString::fromUtf8("\\! \"\xC2\xA3$%&/()=?^*-+\xC2\xB0><#@~{},.:;[]|'\xC2\xA7");

// Records what the window hands to the main window.
struct RecordingHost : PasswordGeneratorHost {
    // Each hand-off is appended in order, so a test can check both the count and the exact text.
    std::vector<std::string> copied;
    std::vector<std::string> rated;
    void copyGeneratedPassword(const std::string& password) override { copied.push_back(password); }
    void showStrengthFor(const std::string& password) override { rated.push_back(password); }
};

// A small word list of our own: one word of each length asked for below.
const char* const SmallWordList =
    "<English>\n"
    "kestrel\n"
    "basset\n"
    "</English>\n"
    "<Espanol>\n"
    "gaviota\n"
    "</Espanol>\n"
    "<Italiano>\n"
    "gabbiano\n"
    "</Italiano>\n";

// Every test gets a fresh temporary folder, host and window. The small word list is written before
// the window is built, because the language box already lists its three sections right after
// construction.
struct GeneratorFixture {
    QTemporaryDir folder;
    RecordingHost host;
    std::unique_ptr<PasswordGeneratorDlg> dialog;

    GeneratorFixture()
    {
        // If the file cannot be opened nothing is written, and the window is built without a word
        // list.
        QFile list(folder.filePath(QStringLiteral("pwddict")));
        if (list.open(QIODevice::WriteOnly))
            list.write(SmallWordList);
        list.close();
        // The host is passed by reference. Members are destroyed in reverse order, so the window
        // goes before the host and the folder it uses.
        dialog = std::make_unique<PasswordGeneratorDlg>(folder.path().toStdString(), host);
        dialog->show();
    }

    template <class Control = QWidget>
    Control* control(int id) const
    {
        return findControl<Control>(dialog.get(), id);
    }
    QAbstractButton* button(int id) const { return control<QAbstractButton>(id); }
    bool checked(int id) const { return button(id)->isChecked(); }
    bool enabled(int id) const { return control(id)->isEnabled(); }
    QLineEdit* lengthEdit() const { return control<QLineEdit>(Length); }
    QString password() const { return control<QLineEdit>(Password)->text(); }

    // QAbstractButton::click emits the same signals as a real click and toggles checkable buttons.
    // No mouse event or shown widget is needed.
    void click(int id) { button(id)->click(); }
    void setLength(const QString& text) { lengthEdit()->setText(text); }
    // Reads the password edit right after Generate, so each call returns a newly drawn password.
    QString generate()
    {
        click(Generate);
        return password();
    }
};

// The main window's part in "Strength": it shows its strength calculator for the password.
struct StrengthShowingHost : public PasswordGeneratorHost, public PasswordStrengthHost {
    explicit StrengthShowingHost(const std::string& folder) : strength(folder, *this) {}

    void copyGeneratedPassword(const std::string&) override {}
    void showStrengthFor(const std::string& password) override { strength.showFor(password); }
    // It always reports an open but empty repository, so the dictionaries part of the rating has
    // no entries to match.
    const PasswordMap* openRepository() const override { return &repository; }

    // repository is declared before strength, so it exists when the strength window is built and
    // outlives it.
    PasswordMap repository;
    CPwdStrengthDlg strength;
};

}  // namespace

class PasswordGeneratorDlgTest : public QObject {
    Q_OBJECT

private slots:
    void opensWithTheInitialStates()
    {
        GeneratorFixture f;
        QCOMPARE(kestrova::gui::controlId(f.dialog.get()), 104);
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Password Generator"));

        QCOMPARE(f.lengthEdit()->text(), QStringLiteral("8"));
        auto* spin = f.control<SpinArrows>(Spin);
        QVERIFY(spin);
        // The arrows run from 0 to 32 and start at 8, matching the initial text of the length
        // edit.
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 32);
        QCOMPARE(spin->value(), 8);

        const struct {
            int id;
            const char* caption;
            bool checked;
            bool enabled;
        } choices[] = {
            {Letters, "Letters", false, true},        {Numbers, "Numbers", false, true},
            {Both, "Both", true, true},               {CaseSensitive, "Case Sensitive", true, true},
            {Special, "Special Chars", false, true}, {Mnemonic, "Mnemonic", false, true},
        };
        // At start only Both and Case Sensitive are ticked, and all six options can be changed.
        for (const auto& choice : choices) {
            QVERIFY2(f.button(choice.id), choice.caption);
            QCOMPARE(f.button(choice.id)->text(), QString::fromLatin1(choice.caption));
            QCOMPARE(f.checked(choice.id), choice.checked);
            QCOMPARE(f.enabled(choice.id), choice.enabled);
        }

        auto* set = f.control<QLineEdit>(SpecialSet);
        QCOMPARE(set->text(), DefaultSet);
        // size() counts UTF-16 units. Each two-byte UTF-8 character of the set counts once, which
        // gives 34.
        QCOMPARE(set->text().size(), 34);
        // The set stays disabled until Special Chars is ticked, and the language box until
        // Mnemonic is ticked (see the clicks table below).
        QVERIFY(!set->isEnabled());

        auto* language = f.control<QComboBox>(Language);
        QCOMPARE(language->count(), 3);
        QCOMPARE(language->itemText(0), QStringLiteral("English"));
        QCOMPARE(language->itemText(1), QStringLiteral("Espanol"));
        QCOMPARE(language->itemText(2), QStringLiteral("Italiano"));
        QCOMPARE(language->currentText(), QStringLiteral("English"));
        QVERIFY(!language->isEnabled());

        QVERIFY(f.control<QLineEdit>(Password)->isReadOnly());
        QVERIFY(f.password().isEmpty());

        const struct {
            int id;
            const char* caption;
        } buttons[] = {{Generate, "Generate"}, {Copy, "Copy"}, {Strength, "Strength"}, {Cancel, "Cancel"}};
        for (const auto& button : buttons) {
            QVERIFY2(f.control<QPushButton>(button.id), button.caption);
            QCOMPARE(f.button(button.id)->text(), QString::fromLatin1(button.caption));
            // Only Generate is the default button, so pressing Enter in the window generates.
            QCOMPARE(f.control<QPushButton>(button.id)->isDefault(), button.id == Generate);
        }
    }

    // The arrows move within 0..32 and write their position into the edit; a length typed in
    // range is where they go on from.
    void theSpecialSetIsShownWhole()
    {
        // With the cursor at either end the edit shows the same text without scrolling: all of it.
        // (An edit scrolls to its cursor when it paints.)
        GeneratorFixture f;
        auto* set = f.control<QLineEdit>(1089);
        QCOMPARE(set->text().size(), 34);
        // Moves the cursor, then forces a paint with grab() so that the edit scrolls to it, and
        // returns the cursor's horizontal centre in widget coordinates.
        const auto cursorX = [set](int position) {
            set->setCursorPosition(position);
            set->grab();
            return set->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        };
        const int end = cursorX(int(set->text().size()));
        const int start = cursorX(0);
        const int textWidth = set->fontMetrics().horizontalAdvance(set->text());
        // If the text did not fit, the view would scroll and the two cursor positions would be
        // closer together than the text is wide. Two pixels of slack allow for the cursor
        // rectangle's rounding.
        QVERIFY2(end - start >= textWidth - 2, qPrintable(QStringLiteral("%1 of %2").arg(end - start).arg(textWidth)));
    }

    void spinWritesItsPositionIntoTheLengthEdit()
    {
        GeneratorFixture f;
        auto* spin = f.control<SpinArrows>(Spin);
        // From the initial 8, one click up gives 9 and two clicks down give 7.
        QTest::mouseClick(spin->upArrow(), Qt::LeftButton);
        QCOMPARE(f.lengthEdit()->text(), QStringLiteral("9"));
        QTest::mouseClick(spin->downArrow(), Qt::LeftButton);
        QTest::mouseClick(spin->downArrow(), Qt::LeftButton);
        QCOMPARE(f.lengthEdit()->text(), QStringLiteral("7"));

        // At either limit a further click leaves both the arrows and the edit unchanged: 32 stays
        // 32 and 0 stays 0.
        spin->setValue(32);
        QTest::mouseClick(spin->upArrow(), Qt::LeftButton);
        QCOMPARE(spin->value(), 32);
        QCOMPARE(f.lengthEdit()->text(), QStringLiteral("32"));
        spin->setValue(0);
        QTest::mouseClick(spin->downArrow(), Qt::LeftButton);
        QCOMPARE(f.lengthEdit()->text(), QStringLiteral("0"));

        // After "20" is typed, a click up gives 21 and not the arrows' old position, so the arrows
        // take up the typed value.
        f.lengthEdit()->selectAll();
        QTest::keyClicks(f.lengthEdit(), "20");
        QTest::mouseClick(spin->upArrow(), Qt::LeftButton);
        QCOMPARE(f.lengthEdit()->text(), QStringLiteral("21"));
    }

    // Digits only, at most four: a length beyond the arrows' range is kept as typed.
    void lengthEditTakesUpToFourDigits()
    {
        GeneratorFixture f;
        f.lengthEdit()->clear();
        // Non-digits are refused and input stops after four digits: "4x-0 12345" keeps 4, 0, 1, 2
        // and gives "4012".
        QTest::keyClicks(f.lengthEdit(), "4x-0 12345");
        QCOMPARE(f.lengthEdit()->text(), QStringLiteral("4012"));

        f.lengthEdit()->selectAll();
        QTest::keyClicks(f.lengthEdit(), "40");
        // 40 is above the arrows' maximum of 32 but is kept, and Generate makes exactly 40
        // characters.
        QCOMPARE(f.generate().size(), 40);
    }

    void randomPasswordsObeyTheOptions_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("letterAndDigit");

        // Each row names the radio to click, the wanted case option, the length text, the pattern
        // the whole password must match, and whether at least one letter and one digit are
        // required.
        QTest::newRow("letters with capitals") << int(Letters) << true << "20" << "[a-zA-Z]{20}" << false;
        QTest::newRow("small letters") << int(Letters) << false << "20" << "[a-z]{20}" << false;
        QTest::newRow("numbers") << int(Numbers) << true << "15" << "[0-9]{15}" << false;
        QTest::newRow("both, small letters") << int(Both) << false << "12" << "[a-z0-9]{12}" << true;
        QTest::newRow("both, four characters") << int(Both) << true << "4" << "[a-zA-Z0-9]{4}" << true;
        // With only three characters the test does not demand both a letter and a digit. From four
        // characters on (row above) it does.
        QTest::newRow("both, three characters") << int(Both) << true << "3" << "[a-zA-Z0-9]{3}" << false;
        QTest::newRow("length above the spin") << int(Both) << true << "33" << "[a-zA-Z0-9]{33}" << true;
        // Length 0 and an empty length both give an empty password. The anchored empty pattern
        // matches only "".
        QTest::newRow("length 0") << int(Both) << true << "0" << "" << false;
        QTest::newRow("empty length") << int(Letters) << true << "" << "" << false;
    }

    void randomPasswordsObeyTheOptions()
    {
        QFETCH(int, type);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, length);
        QFETCH(QString, pattern);
        QFETCH(bool, letterAndDigit);

        GeneratorFixture f;
        // Case Sensitive starts ticked, so it is clicked only when the row wants it off.
        f.click(type);
        if (f.checked(CaseSensitive) != caseSensitive)
            f.click(CaseSensitive);
        f.setLength(length);
        // anchoredPattern makes the pattern match the whole password, not just a part of it.
        const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
        // Every draw comes from the system's random source: check many results.
        for (int round = 0; round < 40; ++round) {
            const QString password = f.generate();
            QVERIFY2(whole.match(password).hasMatch(), qPrintable(password));
            // These checks apply only where the row asks for a letter and a digit to appear
            // together.
            if (letterAndDigit) {
                QVERIFY2(password.contains(QRegularExpression(QStringLiteral("[a-zA-Z]"))), qPrintable(password));
                QVERIFY2(password.contains(QRegularExpression(QStringLiteral("[0-9]"))), qPrintable(password));
            }
        }
    }

    // Characters of the set replace some positions, at least one; a character of the set that
    // takes two bytes stays one character.
    void specialCharactersComeFromTheSet()
    {
        GeneratorFixture f;
        f.click(Letters);
        // Ticking Special Chars also enables the set edit, so setText below changes the set the
        // generator draws from.
        f.click(Special);
        auto* set = f.control<QLineEdit>(SpecialSet);
        // The set holds one two-byte UTF-8 character and '#'.
        set->setText(QString::fromUtf8("\xC2\xA3#"));
        f.setLength(QStringLiteral("20"));
        const QRegularExpression allowed(QString::fromUtf8("[a-zA-Z\xC2\xA3#]{20}"));
        for (int round = 0; round < 40; ++round) {
            const QString password = f.generate();
            QVERIFY2(allowed.match(password).hasMatch(), qPrintable(password));
            QVERIFY2(password.contains(QRegularExpression(QString::fromUtf8("[\xC2\xA3#]"))), qPrintable(password));
            // In a 20-character password at least one and at most six positions come from the set.
            QVERIFY2(password.count(QRegularExpression(QString::fromUtf8("[\xC2\xA3#]"))) <= 6, qPrintable(password));
        }
    }

    void mnemonicPasswordsComeFromTheChosenSection_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("length");
        QTest::addColumn<bool>("special");
        QTest::addColumn<QString>("pattern");

        // The small list has one English word of 7 letters and one of 6, one Spanish word of 7 and
        // one Italian word of 8. The combo index picks the section.
        QTest::newRow("english word") << int(Letters) << 0 << "7" << false << "kestrel";
        QTest::newRow("spanish word") << int(Letters) << 1 << "7" << false << "gaviota";
        QTest::newRow("italian word") << int(Letters) << 2 << "8" << false << "gabbiano";
        // No English word has 9 letters, so the password is empty.
        QTest::newRow("no word of that length") << int(Letters) << 0 << "9" << false << "";
        // Letters become look-alike digits; a small t never becomes 7.
        QTest::newRow("digit look-alikes") << int(Both) << 0 << "6" << false << "[b8][a4][s5][s5][e3]t";
        // With Special Chars ticked, e, s and l may each become a symbol, and k, t and r stay as
        // they are.
        QTest::newRow("symbol look-alikes") << int(Letters) << 0 << "7" << true
                                            << QString::fromUtf8("k[e&][s$]tr[e&][l\xC2\xA3]");
    }

    void mnemonicPasswordsComeFromTheChosenSection()
    {
        QFETCH(int, type);
        QFETCH(int, language);
        QFETCH(QString, length);
        QFETCH(bool, special);
        QFETCH(QString, pattern);

        GeneratorFixture f;
        f.click(type);
        // Case Sensitive starts ticked, so a single click leaves only small letters.
        f.click(CaseSensitive);  // off: small letters only
        f.click(Mnemonic);
        // The section is chosen after Mnemonic is ticked, while the language box is enabled.
        f.control<QComboBox>(Language)->setCurrentIndex(language);
        if (special)
            f.click(Special);
        f.setLength(length);
        const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
        // Substitutions vary from draw to draw, so twenty draws are checked against the pattern.
        for (int round = 0; round < 20; ++round) {
            const QString password = f.generate();
            QVERIFY2(whole.match(password).hasMatch(), qPrintable(password));
        }
    }

    void mnemonicWithCapitalsKeepsTheWord()
    {
        GeneratorFixture f;
        f.click(Letters);
        f.click(Mnemonic);
        f.setLength(QStringLiteral("7"));
        // With Case Sensitive left on, letters may be capitals, but lowercased the password is
        // always the 7-letter English word.
        for (int round = 0; round < 20; ++round)
            QCOMPARE(f.generate().toLower(), QStringLiteral("kestrel"));
    }

    // Which options can be changed after a sequence of clicks.
    void clicksEnableTheOptionsThatApply_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<bool>("caseEnabled");
        QTest::addColumn<bool>("mnemonicEnabled");
        QTest::addColumn<bool>("mnemonicChecked");
        QTest::addColumn<bool>("setEnabled");
        QTest::addColumn<bool>("languageEnabled");

        using L = QList<int>;
        // Columns: whether Case Sensitive can be changed, whether Mnemonic can be changed, whether
        // it is ticked, and whether the set and the language box can be changed.
        QTest::newRow("special") << L{Special} << true << true << false << true << false;
        QTest::newRow("special off again") << L{Special, Special} << true << true << false << false << false;
        QTest::newRow("mnemonic") << L{Mnemonic} << true << true << true << false << true;
        QTest::newRow("special, then mnemonic") << L{Special, Mnemonic} << true << true << true << false << true;
        QTest::newRow("mnemonic off with special") << L{Special, Mnemonic, Mnemonic} << true << true << false << true
                                                   << false;
        QTest::newRow("mnemonic, then special") << L{Mnemonic, Special} << true << true << true << false << true;
        // Numbers disables both Case Sensitive and Mnemonic, and unticks Mnemonic.
        QTest::newRow("numbers") << L{Numbers} << false << false << false << false << false;
        // The set stays enabled under Numbers when Special Chars is ticked, while the language box
        // follows Mnemonic and is disabled.
        QTest::newRow("numbers after mnemonic and special")
            << L{Special, Mnemonic, Numbers} << false << false << false << true << false;
        // Going back to Letters re-enables Mnemonic but does not tick it again.
        QTest::newRow("letters after numbers") << L{Mnemonic, Numbers, Letters} << true << true << false << false
                                               << false;
        QTest::newRow("both with mnemonic") << L{Letters, Mnemonic, Both} << true << true << true << false << true;
    }

    void clicksEnableTheOptionsThatApply()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(bool, caseEnabled);
        QFETCH(bool, mnemonicEnabled);
        QFETCH(bool, mnemonicChecked);
        QFETCH(bool, setEnabled);
        QFETCH(bool, languageEnabled);

        GeneratorFixture f;
        // Clicks are applied in order, starting from the initial state with Both ticked.
        for (int id : clicks)
            f.click(id);
        QCOMPARE(f.enabled(CaseSensitive), caseEnabled);
        QCOMPARE(f.enabled(Mnemonic), mnemonicEnabled);
        QCOMPARE(f.checked(Mnemonic), mnemonicChecked);
        QCOMPARE(f.enabled(SpecialSet), setEnabled);
        QCOMPARE(f.enabled(Language), languageEnabled);
    }

    void copyAndStrengthHandThePasswordToTheMainWindow()
    {
        GeneratorFixture f;
        f.click(Letters);
        f.click(Special);
        f.control<QLineEdit>(SpecialSet)->setText(QString::fromUtf8("\xC2\xA7"));
        const QString password = f.generate();
        // The length edit still holds its initial 8.
        QCOMPARE(password.size(), 8);

        f.click(Copy);
        // The host receives the shown password as UTF-8 bytes (toStdString), exactly once per
        // click.
        QCOMPARE(f.host.copied, std::vector<std::string>{password.toStdString()});
        f.click(Strength);
        QCOMPARE(f.host.rated, std::vector<std::string>{password.toStdString()});
        // Handing the password to the main window leaves the shown password unchanged.
        QCOMPARE(f.password(), password);

        // Cancel only hides the window; it keeps what it shows.
        f.click(Cancel);
        QVERIFY(!f.dialog->isVisible());
        f.dialog->show();
        QCOMPARE(f.password(), password);
    }

    void strengthShowsTheCalculatorWithTheGeneratedPassword()
    {
        // The program's real folder, where the real word list lies beside the test programs'
        // folder.
        const std::string programFolder = (QCoreApplication::applicationDirPath() + "/../bin").toStdString();
        // The host, and the strength window inside it, are built before the generator that refers
        // to them.
        StrengthShowingHost host(programFolder);
        PasswordGeneratorDlg generator(programFolder, host);
        generator.show();
        findControl<QLineEdit>(&generator, Length)->setText(QStringLiteral("20"));
        // Case Sensitive starts ticked, so this click turns capitals off. Together with Letters
        // and length 20, this gives twenty small letters.
        findControl<QAbstractButton>(&generator, CaseSensitive)->click();
        findControl<QAbstractButton>(&generator, Letters)->click();
        findControl<QAbstractButton>(&generator, Generate)->click();
        const std::string password = generator.password();
        QCOMPARE(password.size(), std::size_t(20));
        // The strength window stays hidden until Strength is clicked.
        QVERIFY(!host.strength.isVisible());

        findControl<QAbstractButton>(&generator, Strength)->click();
        QVERIFY(host.strength.isVisible());
        // The calculator keeps the same bytes the generator produced.
        QCOMPARE(host.strength.storedPassword(), password);
        // Twenty random small letters: the largest search space, classes raised to 0.9.
        QCOMPARE(findControl<QLabel>(&host.strength, 1188)->text(), QStringLiteral("100%"));
        QCOMPARE(findControl<QLabel>(&host.strength, 1189)->text(), QStringLiteral("90%"));
    }
};

QTEST_MAIN(PasswordGeneratorDlgTest)
#include "PasswordGeneratorDlgTest.moc"
