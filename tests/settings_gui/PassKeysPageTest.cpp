// The PassKeys page acting on a real repository: "Invalidate" gives it a new identifier after the
// user agrees and is refused, with its warning, while the PassKey binding is on; "Remove" takes
// the binding away. Both set the changed flag; a No changes nothing.
#include "controls/ControlId.h"
#include "repository/PasswordMap.h"
#include "repository/Reporter.h"
#include "settings/gui/COptionsPassKeys.h"
#include "support/qt/RecordingOptionsHost.h"

#include <QPushButton>
#include <QTest>

#include <string>

using kestrova::CollectingReporter;
using kestrova::MessageIcon;
using kestrova::Cipher;
using kestrova::PasswordMap;
using kestrova::gui::COptionsPassKeys;
using kestrova::gui::findControl;

namespace {

// Numbers under which the two buttons are found on the page.
constexpr int Invalidate = 1147;
constexpr int Remove = 1148;

// The exact prompts the host records, compared in the order they were asked.
const QString InvalidateQuestion = QStringLiteral("Are you sure that you want to invalidate all old PassKeys?");
const QString RemoveQuestion = QStringLiteral("Are you sure that you want to remove the PassKey's access dependency?");

struct PassKeysFixture {
    // The binding is set before openPage, because the page decides which buttons are enabled when
    // it opens.
    explicit PassKeysFixture(bool bound)
    {
        repository.setPassphrase("correct horse");
        repository.setLockFlag(bound);
        page.openPage();
    }

    QPushButton* button(int id) const { return findControl<QPushButton>(&page, id); }

    // Nothing here saves, so the path needs no existing folder.
    PasswordMap repository{"/nowhere/vault.kvf", Cipher::TripleDes};
    // Captured before the page acts, which works because the repository is declared above it.
    const std::string identifier = repository.identifier();
    RecordingOptionsHost host;
    CollectingReporter reporter;
    // Declared after the repository, host and reporter it is built over.
    COptionsPassKeys page{&repository, host, reporter};
};

}  // namespace

class PassKeysPageTest : public QObject {
    Q_OBJECT

private slots:
    void removeIsOfferedOnlyWhileTheBindingIsOn()
    {
        PassKeysFixture unbound(false);
        QVERIFY(unbound.button(Invalidate)->isEnabled());
        QVERIFY(!unbound.button(Remove)->isEnabled());
        QVERIFY(!unbound.page.changed);

        PassKeysFixture bound(true);
        QVERIFY(bound.button(Invalidate)->isEnabled());
        QVERIFY(bound.button(Remove)->isEnabled());
    }

    void invalidateGivesTheRepositoryANewIdentifierWhenTheUserAgrees()
    {
        PassKeysFixture f(false);
        // Answers are queued, one per question asked.
        f.host.answers = {true};
        f.button(Invalidate)->click();

        QCOMPARE(f.host.questions, QStringList{InvalidateQuestion});
        QVERIFY(f.repository.identifier() != f.identifier);
        // The new identifier is 15 characters long, every one a decimal digit.
        QCOMPARE(f.repository.identifier().size(), std::size_t(15));
        QCOMPARE(f.repository.identifier().find_first_not_of("0123456789"), std::string::npos);
        QVERIFY(f.page.changed);
        // After one invalidation the button is disabled, the binding is off and nothing was
        // reported.
        QVERIFY(!f.button(Invalidate)->isEnabled());
        QVERIFY(!f.repository.lockFlag());
        QVERIFY(f.reporter.reports.empty());
    }

    void answeringNoChangesNothing()
    {
        PassKeysFixture invalidate(false);
        invalidate.host.answers = {false};
        invalidate.button(Invalidate)->click();
        QCOMPARE(invalidate.repository.identifier(), invalidate.identifier);
        QVERIFY(!invalidate.page.changed);
        QVERIFY(invalidate.button(Invalidate)->isEnabled());

        PassKeysFixture remove(true);
        remove.host.answers = {false};
        remove.button(Remove)->click();
        QCOMPARE(remove.host.questions, QStringList{RemoveQuestion});
        QVERIFY(remove.repository.lockFlag());
        QVERIFY(!remove.page.changed);
        QVERIFY(remove.button(Remove)->isEnabled());
    }

    void invalidateIsRefusedWithAWarningWhileTheBindingIsOn()
    {
        PassKeysFixture f(true);
        f.host.answers = {true};
        f.button(Invalidate)->click();

        // The refusal comes before any question: nothing is asked and the identifier is unchanged.
        // A single Warning report with the program's caption is the only effect.
        QVERIFY(f.host.questions.isEmpty());
        QCOMPARE(f.repository.identifier(), f.identifier);
        QVERIFY(!f.page.changed);
        QCOMPARE(f.reporter.reports.size(), std::size_t(1));
        QCOMPARE(f.reporter.reports[0].text,
                 std::string("The repository has a binding access with a PassKey,\n"
                             "you must Remove this dependency before to invalidate old PassKeys"));
        QCOMPARE(f.reporter.reports[0].caption, std::string("Kestrova"));
        QCOMPARE(f.reporter.reports[0].icon, MessageIcon::Warning);
    }

    void removeClearsTheBindingAndThenInvalidateIsAllowed()
    {
        PassKeysFixture f(true);
        // Two yes answers are queued, the first for Remove and the second for Invalidate.
        f.host.answers = {true, true};
        f.button(Remove)->click();
        QVERIFY(!f.repository.lockFlag());
        QVERIFY(f.page.changed);
        QVERIFY(!f.button(Remove)->isEnabled());

        f.button(Invalidate)->click();
        QCOMPARE(f.host.questions, (QStringList{RemoveQuestion, InvalidateQuestion}));
        QVERIFY(f.repository.identifier() != f.identifier);
        QVERIFY(f.reporter.reports.empty());
    }

    void withoutARepositoryBothButtonsAreOff()
    {
        RecordingOptionsHost host;
        CollectingReporter reporter;
        // With a null repository, opening the page leaves both buttons disabled.
        COptionsPassKeys page(nullptr, host, reporter);
        page.openPage();
        QVERIFY(!findControl<QPushButton>(&page, Invalidate)->isEnabled());
        QVERIFY(!findControl<QPushButton>(&page, Remove)->isEnabled());
    }
};

QTEST_MAIN(PassKeysPageTest)
#include "PassKeysPageTest.moc"
