// What a screen reader finds in the program's windows: every control a user can reach has a name
// in the accessibility tree (its caption, the label beside it, or its role), and the keyboard
// visits the controls in reading order.
#include "MainWindowFixture.h"

#include "app/CSoftKeyBoardDlg.h"
#include "app/MainWindowIds.h"
#include "tools/gui/CExpiredListDlg.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QScrollBar>
#include <QApplication>
#include <QDialog>
#include <QTest>

using namespace main_window_test;
namespace command_id = kestrova::app::command_id;

namespace {

// The line edit inside a date edit or a combo box, a scroll bar: parts the control they belong to
// speaks for.
bool isPartOfAnotherControl(const QWidget* widget)
{
    if (widget->objectName().startsWith(QStringLiteral("qt_")))
        return true;
    for (const QWidget* parent = widget->parentWidget(); parent && !parent->isWindow(); parent = parent->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent) ||
            qobject_cast<const QAbstractScrollArea*>(parent))
            return true;
    }
    return qobject_cast<const QScrollBar*>(widget) != nullptr;
}

// The controls of `window` a user can reach that a screen reader would announce without
// a name.
QStringList unnamedControls(QWidget* window)
{
    QStringList unnamed;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (control->window() != window || !control->isVisibleTo(window) || isPartOfAnotherControl(control))
            continue;
        const bool reachable = control->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton*>(control);
        if (!reachable)
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 %2 (%3)")
                           .arg(kestrova::gui::controlId(control))
                           .arg(control->objectName(), QString::fromLatin1(control->metaObject()->className()));
    }
    return unnamed;
}

// The controls of `window` that take keyboard focus but that the Tab key never reaches, or reaches
// twice in one round.
QStringList controlsOffTheTabRound(QWidget* window)
{
    const auto takesTab = [window](QWidget* widget) {
        return widget->window() == window && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
               widget->isVisibleTo(window) && widget->isEnabled() && !isPartOfAnotherControl(widget);
    };
    QList<QWidget*> round;
    QStringList problems;
    QWidget* widget = window;
    for (int step = 0; step < 1000; ++step) {
        widget = widget->nextInFocusChain();
        if (widget == window)
            break;
        if (!takesTab(widget))
            continue;
        if (round.contains(widget))
            problems << QStringLiteral("twice: ") + widget->objectName();
        round << widget;
    }
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (takesTab(control) && !round.contains(control))
            problems << QStringLiteral("never: ") + control->objectName();
    }
    return problems;
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void everyControlHasANameAndIsOnTheTabRound()
    {
        MainWindowFixture f;
        const std::string repository =
            f.makeRepository("Family.kvf", "secret", {{"Mail", {"ann", "pw1", "", "", "", ""}, ""}});
        f.setOption("FilePath", repository);
        f.makeWindow();
        QStringList loginUnnamed;
        QTimer::singleShot(0, [&] {
            loginUnnamed = unnamedControls(f.window->loginDialog()) + controlsOffTheTabRound(f.window->loginDialog());
        });
        f.answerLogin("secret");
        QVERIFY(f.window->initialise());
        CVelmoraDlg& window = *f.window;
        window.show();
        QStringList unnamed;
        const auto collect = [&unnamed](const QString& where, const QStringList& controls) {
            for (const QString& control : controls)
                unnamed << where + QStringLiteral(": ") + control;
        };
        collect(QStringLiteral("login"), loginUnnamed);
        collect(QStringLiteral("main window"), unnamedControls(&window) + controlsOffTheTabRound(&window));

        for (int command : {command_id::PasswordGenerator, command_id::PasswordStrength, command_id::Find,
                            command_id::EditRepository, command_id::SoftKeyboard})
            window.runCommand(command);
        for (QDialog* tool : window.findChildren<QDialog*>()) {
            if (!tool->isWindow() || !tool->isVisible() || tool == window.loginDialog())
                continue;
            collect(QString::fromLatin1(tool->metaObject()->className()),
                    unnamedControls(tool) + controlsOffTheTabRound(tool));
        }

        QStringList expiredUnnamed;
        QTimer::singleShot(0, [&] {
            auto* expired = qobject_cast<kestrova::gui::CExpiredListDlg*>(QApplication::activeModalWidget());
            if (!expired)
                qFatal("the expired list is not open");
            expiredUnnamed = unnamedControls(expired) + controlsOffTheTabRound(expired);
            expired->reject();
        });
        window.runCommand(command_id::ExpiredPasswords);
        collect(QStringLiteral("expired list"), expiredUnnamed);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u'\n')));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
