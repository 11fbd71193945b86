// The repository editor: which buttons the tree's selection enables, the tree commands through
// the buttons (with the move and icon dialogs answered as the user would), the Favorites list and
// its refusals, and what goes back to the main window on "Save Changes" and on closing.
#include "controls/CSerializedTreeCtrl.h"
#include "controls/ControlId.h"
#include "controls/Resources.h"
#include "repository/GroupTree.h"
#include "repository/Reporter.h"
#include "settings/Translation.h"
#include "tools/gui/CIconChooserDlg.h"
#include "tools/gui/CMoveToGroupDlg.h"
#include "tools/gui/ListAppDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using kestrova::CollectingReporter;
using kestrova::GroupTree;
using kestrova::MessageIcon;
using kestrova::gui::CIconChooserDlg;
using kestrova::gui::CMoveToGroupDlg;
using kestrova::gui::CSerializedTreeCtrl;
using kestrova::gui::findControl;
using kestrova::gui::ListAppDlg;

namespace {

// Internet [32]
//   Mail (2)
//   Forums [1]
//     Board (2)
// Email [3]
// Bank (51)
const std::string SampleTree = "Internet<_IMAGE/>32<_TREE_TYPE/>1\r\n"
                               "\tMail<_IMAGE/>2<_TREE_TYPE/>2\r\n"
                               "\tForums<_IMAGE/>1<_TREE_TYPE/>1\r\n"
                               "\t\tBoard<_IMAGE/>2<_TREE_TYPE/>2\r\n"
                               "Email<_IMAGE/>3<_TREE_TYPE/>1\r\n"
                               "Bank<_IMAGE/>51<_TREE_TYPE/>2\r\n";

// Buttons that follow the tree's selection.
const std::set<int> GroupButtons{1111, 1117, 1112, 1116, 1114};
// Buttons enabled when an application is selected, as theSelectionDecidesTheButtons checks;
// GroupButtons are the ones enabled for a group instead.
const std::set<int> ApplicationButtons{1113, 1115, 1077, 1081};
// Enabled for a group and for an application alike, so it belongs to neither set and is added to
// each expected set with unite.
constexpr int IconButton = 1109;

// Each call parses the text into a fresh GroupTree, so every fixture, and every reload in
// theCopyFollowsTheMainWindow, starts from the unchanged sample.
GroupTree treeFromText(const std::string& text)
{
    GroupTree tree;
    tree.readTreeText(text);
    return tree;
}

// The main window as the editor sees it: it records every call. Its "Delete Application" takes
// the application out of the editor when the user agrees, as the real one does.
struct RecordingEditorHost : kestrova::gui::RepositoryEditorHost {
    // Names are kept in call order, so a test can compare the whole vector or only its last entry.
    void showApplication(const std::string& name) override { shown.push_back(name); }
    // The call is recorded before the answer is applied, so "delete Bank" appears even when the
    // user refuses. Removal goes back into the editor through editor, which EditorFixture sets
    // before anything is clicked.
    void deleteApplicationNamed(const std::string& name) override
    {
        calls.push_back("delete " + name);
        if (agreesToDelete)
            editor->removeApplication(name);
    }
    // Both a marker and the serialized text are kept: calls shows the order of hand-backs, and
    // trees lets a test compare against what the editor's own tree writes.
    void replaceTree(const GroupTree& tree) override
    {
        calls.push_back("tree");
        trees.push_back(tree.writeTreeText());
    }
    // Each hand-over of the Favorites list is stored whole, so the last entry shows the order the
    // editor sent after moves.
    void refillFavourites(const std::vector<std::string>& names) override
    {
        calls.push_back("favourites");
        favouriteLists.push_back(names);
    }
    // A fixed passphrase, which saveRepositoryWithPassphrase records, so the tests can see that
    // the editor passes it through unchanged.
    kestrova::SecureBuffer repositoryPassphrase() const override { return "correct horse"; }
    // For example, passphrase "correct horse" with askForNewRepository true records "save correct
    // horse asking". The returned saveSucceeds decides whether the editor keeps its changes
    // pending.
    bool saveRepositoryWithPassphrase(std::string_view passphrase, bool askForNewRepository) override
    {
        calls.push_back("save " + std::string(passphrase) + (askForNewRepository ? " asking" : ""));
        return saveSucceeds;
    }

    // Set by EditorFixture; deleteApplicationNamed needs it whenever agreesToDelete is true.
    ListAppDlg* editor = nullptr;
    // Switched off by deleteApplicationRunsTheMainWindowsCommand to act as a refusing user.
    bool agreesToDelete = true;
    // Switched off to check that a failed save leaves the Save Changes buttons enabled.
    bool saveSucceeds = true;
    std::vector<std::string> shown;
    std::vector<std::string> calls;
    std::vector<std::string> trees;
    std::vector<std::vector<std::string>> favouriteLists;
};

// The tree as an outline: one entry per node in pre-order, two blanks per level, groups with
// their image in brackets, applications in parentheses.
QStringList outline(const GroupTree& tree)
{
    // Each node's depth sets its indent. Forums at depth 1 gives "  Forums [1]", and Board at
    // depth 2 with image 2 gives "    Board (2)".
    QStringList lines;
    tree.forEach([&](const GroupTree::Node& node, int depth) {
        const QString image = QString::number(node.image);
        lines << QString(depth * 2, QLatin1Char(' ')) + QString::fromStdString(node.text) +
                     (node.isApplication() ? " (" + image + ")" : " [" + image + "]");
    });
    return lines;
}

QString itemText(const QModelIndex& index)
{
    // The display text of a tree index; an invalid index gives an empty string.
    return index.data().toString();
}

// Answers the next modal dialog of type Dialog once it is open.
template <class Dialog>
void whenOpen(const std::function<void(Dialog&)>& answer)
{
    // A zero timer runs only when an event loop turns. The next such loop is the modal loop
    // started by the click that opens the dialog, so whenOpen must be called before that click.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // If no dialog of this type is modal, the failure is recorded and only this lambda
        // returns, before answer is reached.
        QVERIFY2(dialog, "the expected dialog did not open");
        // The answer clicks the dialog's own buttons. For these dialogs id 1 accepts and id 2
        // cancels.
        answer(*dialog);
        // A failed answer must not leave the test waiting on the dialog.
        if (dialog->isVisible())
            dialog->reject();
    });
}

void click(QAbstractButton* button)
{
    // A real mouse click, so the editor reacts through the same signals a user's click sends.
    QTest::mouseClick(button, Qt::LeftButton);
}

struct EditorFixture {
    RecordingEditorHost host;
    CollectingReporter reporter;
    QStringList questions;
    bool answer = true;
    // Every yes/no question the editor asks is recorded. The reply is answer at the time it is
    // asked, so a test can refuse one deletion and accept the next.
    ListAppDlg dialog{host, reporter, [this](const QString& question) {
                          questions << question;
                          return answer;
                      }};

    // The order matters. The host needs the editor before any delete, the tree is loaded before
    // the list is filled, and the window is exposed and fully expanded so nested items such as
    // Board have a visible rect to click.
    explicit EditorFixture(const std::vector<std::string>& favourites = {"Mail", "Bank"})
    {
        host.editor = &dialog;
        dialog.loadTree(treeFromText(SampleTree));
        dialog.fill(favourites);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        tree()->expandAll();
    }

    // The editor's controls are looked up by their control ids, so the tests reach them as the
    // dialog lays them out.
    CSerializedTreeCtrl* tree() const { return findControl<CSerializedTreeCtrl>(&dialog, 1075); }
    QTreeWidget* favourites() const { return findControl<QTreeWidget>(&dialog, 1073); }
    QPushButton* button(int id) const { return findControl<QPushButton>(&dialog, id); }
    // The open in-place editor of a tree label; null when no label is being edited.
    QLineEdit* labelEditor() const
    {
        // Hidden line edits among the tree's children are skipped, so only a label actually being
        // edited counts.
        for (QLineEdit* editor : tree()->findChildren<QLineEdit*>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }
    // The outline of the editor's own copy of the tree, not of the host's.
    QStringList treeOutline() const { return outline(*tree()->shownTree()); }

    // Clicks the first tree item with this text, as the user does.
    void select(const QString& name)
    {
        // The first match in tree order is used. Scrolling first keeps visualRect inside the
        // viewport, so the click lands on the item. The final compare proves the click selected
        // it.
        const QModelIndex index = tree()->findIndex(name);
        QVERIFY2(index.isValid(), qPrintable(name));
        tree()->scrollTo(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(index).center());
        QCOMPARE(itemText(tree()->selectedIndex()), name);
    }

    void selectFavourite(int row)
    {
        // Clicks the row's centre in the list's viewport, as the user selects a favourite.
        QTreeWidgetItem* item = favourites()->topLevelItem(row);
        QTest::mouseClick(favourites()->viewport(), Qt::LeftButton, {}, favourites()->visualItemRect(item).center());
    }

    QStringList favouriteTexts() const
    {
        QStringList names;
        // Top-level items only; the Favorites list is flat.
        for (int row = 0; row < favourites()->topLevelItemCount(); ++row)
            names << favourites()->topLevelItem(row)->text(0);
        return names;
    }

    std::set<int> enabledSelectionButtons() const
    {
        std::set<int> enabled;
        // The icon button is checked as a set of its own, so the result can be compared with
        // unite(GroupButtons, {IconButton}) and the like.
        for (const std::set<int>& ids : {GroupButtons, ApplicationButtons, std::set<int>{IconButton}}) {
            for (const int id : ids) {
                if (button(id)->isEnabled())
                    enabled.insert(id);
            }
        }
        return enabled;
    }

    // The two "Save Changes" buttons, both enabled or both disabled.
    bool applyEnabled() const { return button(1082)->isEnabled() && button(1083)->isEnabled(); }
    bool applyDisabled() const { return !button(1082)->isEnabled() && !button(1083)->isEnabled(); }

    std::vector<std::string> reportTexts() const
    {
        std::vector<std::string> texts;
        for (const kestrova::Report& report : reporter.reports)
            texts.push_back(report.text);
        return texts;
    }
};

// The union of two id sets; duplicates collapse because std::set keeps each id once.
std::set<int> unite(const std::set<int>& a, const std::set<int>& b)
{
    std::set<int> all = a;
    all.insert(b.begin(), b.end());
    return all;
}

// The marker library is looked for in ../lang next to the test executable's own directory.
QString builtMarkerLibrary()
{
    return QCoreApplication::applicationDirPath() + "/../lang/" + QString::fromLatin1(kestrova::MarkerLibraryFileName);
}

}  // namespace

class ListAppDlgTest : public QObject {
    Q_OBJECT

private slots:
    // Checks the dialog's id and title, the loaded outline, the single Favorites column (width
    // 127), and for each button its tooltip and a non-null icon.
    void opensWithTheTreeTheListAndHintedIconButtons()
    {
        EditorFixture f;
        QCOMPARE(kestrova::gui::controlId(&f.dialog), ListAppDlg::DialogId);
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Repository Editor"));
        QCOMPARE(f.treeOutline(), QStringList({"Internet [32]", "  Mail (2)", "  Forums [1]", "    Board (2)",
                                               "Email [3]", "Bank (51)"}));

        QCOMPARE(f.favourites()->columnCount(), 1);
        QCOMPARE(f.favourites()->headerItem()->text(0), QStringLiteral("Favorites"));
        QCOMPARE(f.favourites()->columnWidth(0), 127);
        QCOMPARE(f.favouriteTexts(), QStringList({"Mail", "Bank"}));

        const std::vector<std::pair<int, QString>> hints{
            {1111, "Add Child group"},   {1117, "Add Sibling group"},
            {1112, "Rename group"},      {1116, "Move group"},
            {1114, "Delete group"},      {1113, "Add Application to group"},
            {1115, "Move Application to group"}, {1109, "Change Icon"},
            {1079, "Move Up"},           {1080, "Move Down"},
            {1077, "Add To List"},       {1078, "Remove From List"},
            {1082, "Save Changes"},      {1083, "Save Changes"},
            {1081, "Delete Application"}};
        for (const auto& [id, hint] : hints) {
            QPushButton* button = f.button(id);
            QVERIFY2(button, qPrintable(QString::number(id)));
            QCOMPARE(button->toolTip(), hint);
            QVERIFY(!button->icon().isNull());
        }

        // Nothing selected yet, nothing changed yet.
        QVERIFY(f.enabledSelectionButtons().empty());
        QVERIFY(!f.button(1078)->isEnabled());
        QVERIFY(f.button(1079)->isEnabled() && f.button(1080)->isEnabled());
        QVERIFY(f.applyDisabled());
        QVERIFY(f.host.shown.empty());
        QVERIFY(f.reporter.reports.empty());
    }

    // A group selection enables the group buttons and the icon button but shows nothing in the
    // main window.
    void theSelectionDecidesTheButtons()
    {
        EditorFixture f;
        f.select("Forums");
        QCOMPARE(f.enabledSelectionButtons(), unite(GroupButtons, {IconButton}));
        QVERIFY(f.host.shown.empty());

        // An application: its buttons, and the main window shows it out of edit mode.
        f.select("Board");
        QCOMPARE(f.enabledSelectionButtons(), unite(ApplicationButtons, {IconButton}));
        QCOMPARE(f.host.shown, std::vector<std::string>{"Board"});

        // Clearing the selection from code disables every selection button.
        f.tree()->selectNode(nullptr);
        QVERIFY(f.enabledSelectionButtons().empty());

        // Remove follows a click in the list, and a new tree selection disables it again.
        f.selectFavourite(1);
        QVERIFY(f.button(1078)->isEnabled());
        QCOMPARE(f.host.shown.back(), std::string("Bank"));
        f.select("Email");
        QVERIFY(!f.button(1078)->isEnabled());
        f.selectFavourite(1);
        QVERIFY(f.button(1078)->isEnabled());
    }

    // Hiding and showing again re-sends the selected application to the main window and keeps its
    // buttons enabled.
    void showingTheEditorShowsItsSelectedApplication()
    {
        EditorFixture f;
        f.select("Mail");
        f.dialog.hide();
        f.host.shown.clear();
        f.dialog.show();
        QCOMPARE(f.host.shown, std::vector<std::string>{"Mail"});
        QCOMPARE(f.enabledSelectionButtons(), unite(ApplicationButtons, {IconButton}));
    }

    // Child appends the new group after Forums' existing child Board. It selects the new group,
    // opens its label for editing and enables saving.
    void childAndSiblingAddANewGroupReadyForItsName()
    {
        EditorFixture f;
        f.select("Forums");
        click(f.button(1111));
        QCOMPARE(f.treeOutline(), QStringList({"Internet [32]", "  Mail (2)", "  Forums [1]", "    Board (2)",
                                               "    New Group [1]", "Email [3]", "Bank (51)"}));
        const QModelIndex added = f.tree()->selectedIndex();
        QCOMPARE(itemText(added), QStringLiteral("New Group"));
        QCOMPARE(itemText(added.parent()), QStringLiteral("Forums"));
        QVERIFY(f.labelEditor());
        QVERIFY(f.applyEnabled());

        QLineEdit* editor = f.labelEditor();
        editor->setText("Games");
        QTest::keyClick(editor, Qt::Key_Return);
        // After Return the new label is committed later, so the check retries until the selected
        // item reads "Games".
        QTRY_COMPARE(itemText(f.tree()->selectedIndex()), QStringLiteral("Games"));  // committed from the event loop

        f.select("Email");
        // Sibling on Email appends at the end of the top level, after Bank. The outline now has
        // eight entries, so mid(5) starts at Email.
        click(f.button(1117));
        QCOMPARE(f.treeOutline().mid(5), QStringList({"Email [3]", "Bank (51)", "New Group [1]"}));
        QVERIFY(f.labelEditor());
    }

    // Renaming is open to applications too. The label editor appears only after a second single
    // click on the already selected item.
    void aClickOnTheSelectedLabelRenamesEvenAnApplication()
    {
        EditorFixture f;
        f.select("Bank");
        QVERIFY(!f.labelEditor());
        const QModelIndex bank = f.tree()->findIndex("Bank");
        // A second, separate click (not a double click) on the selected label.
        QTest::mouseClick(f.tree()->viewport(), Qt::LeftButton, {}, f.tree()->visualRect(bank).center(),
                          QApplication::doubleClickInterval() + 100);
        QTRY_VERIFY(f.labelEditor());
        // Labels are limited to twenty characters in the editor.
        QCOMPARE(f.labelEditor()->maxLength(), 20);
        f.labelEditor()->setText("Home Bank");
        QTest::keyClick(f.labelEditor(), Qt::Key_Return);
        QTRY_COMPARE(f.treeOutline().last(), QStringLiteral("Home Bank (51)"));
        QVERIFY(f.applyEnabled());
    }

    // A refused deletion leaves all six entries and no pending change. An accepted one asks again,
    // drops Forums and lifts Board into Internet in Forums' place.
    void deletingAGroupAsksAndKeepsItsApplications()
    {
        EditorFixture f;
        f.select("Forums");
        f.answer = false;
        click(f.button(1114));
        QCOMPARE(f.questions, QStringList({"Do you want really to delete 'Forums' group?"}));
        QCOMPARE(f.treeOutline().size(), 6);
        QVERIFY(f.applyDisabled());

        f.answer = true;
        click(f.button(1114));
        QCOMPARE(f.questions.size(), 2);
        // Board keeps its position between Mail and Email: the group's applications move up one
        // level, not to the end.
        QCOMPARE(f.treeOutline(), QStringList({"Internet [32]", "  Mail (2)", "  Board (2)", "Email [3]", "Bank (51)"}));
        QVERIFY(f.applyEnabled());
        QVERIFY(f.reporter.reports.empty());
    }

    // Mail is taken out of Internet and placed in a new group appended at the end of Internet's
    // children. Mail stays selected.
    void addToWrapsTheApplicationInANewGroup()
    {
        EditorFixture f;
        f.select("Mail");
        click(f.button(1113));
        QCOMPARE(f.treeOutline(), QStringList({"Internet [32]", "  Forums [1]", "    Board (2)", "  New Group [1]",
                                               "    Mail (2)", "Email [3]", "Bank (51)"}));
        QCOMPARE(itemText(f.tree()->selectedIndex()), QStringLiteral("Mail"));
        QVERIFY(f.applyEnabled());
    }

    // The typed group name decides the target. Bank becomes Email's last child and stays selected,
    // so the outline from index 4 is Email then Bank.
    void moveTakesTheGroupNamedInTheMoveDialog()
    {
        EditorFixture f;
        f.select("Bank");
        whenOpen<CMoveToGroupDlg>([](CMoveToGroupDlg& move) {
            QCOMPARE(move.windowTitle(), QStringLiteral("Move 'Bank' To Group"));
            QTest::keyClicks(findControl<QLineEdit>(&move, 1112), "Email");
            click(findControl<QPushButton>(&move, 1));
        });
        click(f.button(1115));
        QCOMPARE(f.treeOutline().mid(4), QStringList({"Email [3]", "  Bank (51)"}));
        QCOMPARE(itemText(f.tree()->selectedIndex()), QStringLiteral("Bank"));
        QVERIFY(f.applyEnabled());

        // A group, to the top level.
        f.select("Forums");
        // With the root box ticked the name field is disabled, and Forums with its child Board is
        // appended at the end of the top level.
        whenOpen<CMoveToGroupDlg>([](CMoveToGroupDlg& move) {
            auto* root = findControl<QCheckBox>(&move, 1061);
            QTest::mouseClick(root, Qt::LeftButton, {}, QPoint(8, root->height() / 2));  // on the box
            QVERIFY(!findControl<QLineEdit>(&move, 1112)->isEnabled());
            click(findControl<QPushButton>(&move, 1));
        });
        click(f.button(1116));
        QCOMPARE(f.treeOutline(), QStringList({"Internet [32]", "  Mail (2)", "Email [3]", "  Bank (51)",
                                               "Forums [1]", "  Board (2)"}));
        QVERIFY(f.reporter.reports.empty());
    }

    // An unknown name changes nothing and gives one error report. Cancel changes nothing and
    // reports nothing, so exactly one report remains and saving stays disabled.
    void moveRefusesAnUnknownGroupAndCancelKeepsTheTree()
    {
        EditorFixture f;
        f.select("Forums");
        whenOpen<CMoveToGroupDlg>([](CMoveToGroupDlg& move) {
            QTest::keyClicks(findControl<QLineEdit>(&move, 1112), "Nowhere");
            click(findControl<QPushButton>(&move, 1));
        });
        click(f.button(1116));
        whenOpen<CMoveToGroupDlg>([](CMoveToGroupDlg& move) {
            QTest::keyClicks(findControl<QLineEdit>(&move, 1112), "Email");
            click(findControl<QPushButton>(&move, 2));
        });
        click(f.button(1116));

        QCOMPARE(f.treeOutline().size(), 6);
        QCOMPARE(f.treeOutline().at(2), QStringLiteral("  Forums [1]"));
        QCOMPARE(f.reportTexts(), std::vector<std::string>{"Group item not found."});
        QCOMPARE(f.reporter.reports[0].caption, std::string("Error"));
        QVERIFY(f.reporter.reports[0].icon == MessageIcon::Error);
        QVERIFY(f.applyDisabled());
    }

    // The image is the chosen entry's text less one. Row 0 reads "1" and gives image 0, and row 9
    // gives image 9, as the save test shows for Mail.
    void iconTakesTheChosenPositionLessOne()
    {
        EditorFixture f;
        f.select("Internet");
        whenOpen<CIconChooserDlg>([](CIconChooserDlg& chooser) {
            auto* icons = findControl<QListWidget>(&chooser, 1110);
            icons->setCurrentRow(0);
            QCOMPARE(icons->currentItem()->text(), QStringLiteral("1"));
            click(findControl<QPushButton>(&chooser, 1));
        });
        click(f.button(IconButton));
        QCOMPARE(f.treeOutline().at(0), QStringLiteral("Internet [0]"));
        QVERIFY(f.applyEnabled());
        // The tree item's icon is compared with strip icon 0 as 16-pixel images, because QIcon
        // objects cannot be compared directly.
        QVERIFY(f.tree()->selectedIndex().data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage() ==
                kestrova::gui::iconStripIcon(0).pixmap(16).toImage());

        // Cancelled: nothing changes.
        f.select("Bank");
        // Cancelling after choosing row 9 leaves Bank's image at 51.
        whenOpen<CIconChooserDlg>([](CIconChooserDlg& chooser) {
            findControl<QListWidget>(&chooser, 1110)->setCurrentRow(9);
            click(findControl<QPushButton>(&chooser, 2));
        });
        click(f.button(IconButton));
        QCOMPARE(f.treeOutline().last(), QStringLiteral("Bank (51)"));
    }

    // Each favourite's icon is the strip icon for its application's image: Bank uses 51, and
    // Board, once added, uses 2.
    void addPutsTheSelectedApplicationOnTheListOnce()
    {
        EditorFixture f;
        QCOMPARE(f.favourites()->topLevelItem(1)->icon(0).pixmap(16).toImage(),
                 kestrova::gui::iconStripIcon(51).pixmap(16).toImage());

        f.select("Board");
        click(f.button(1077));
        QCOMPARE(f.favouriteTexts(), QStringList({"Mail", "Bank", "Board"}));
        QCOMPARE(f.favourites()->topLevelItem(2)->icon(0).pixmap(16).toImage(),
                 kestrova::gui::iconStripIcon(2).pixmap(16).toImage());
        QVERIFY(f.applyEnabled());

        // Already listed, first or last.
        for (const char* name : {"Mail", "Board"}) {
            f.select(name);
            click(f.button(1077));
        }
        QCOMPARE(f.favouriteTexts(), QStringList({"Mail", "Bank", "Board"}));
        QCOMPARE(f.reportTexts(), std::vector<std::string>(2, "Application is already present in the list"));
        QCOMPARE(f.reporter.reports[0].caption, std::string("Error"));
        QVERIFY(f.reporter.reports[0].icon == MessageIcon::Error);
    }

    // With twenty names the list is full. Adding Bank is refused with an error and leaves nothing
    // pending.
    void theListHoldsTwentyNamesAtMost()
    {
        std::vector<std::string> twenty;
        for (int number = 1; number <= 20; ++number)
            twenty.push_back("Site " + std::to_string(number));
        EditorFixture f(twenty);
        QCOMPARE(f.favourites()->topLevelItemCount(), 20);

        f.select("Bank");
        click(f.button(1077));
        QCOMPARE(f.favourites()->topLevelItemCount(), 20);
        QCOMPARE(f.reportTexts(), std::vector<std::string>{
                                      "List is full, remove some application from the list before to insert another one"});
        QCOMPARE(f.reporter.reports[0].caption, std::string("Error"));
        QVERIFY(f.applyDisabled());

        // Whatever the main window hands over, the list keeps twenty.
        twenty.push_back("Site 21");
        // Twenty-one names are cut to the first twenty, so "Site 21" is dropped and "Site 20" is
        // last.
        f.dialog.fill(twenty);
        QCOMPARE(f.favourites()->topLevelItemCount(), 20);
        QCOMPARE(f.favouriteTexts().last(), QStringLiteral("Site 20"));
    }

    // Up on the first row and Down on the last change nothing and mark nothing as changed. Every
    // real move keeps the moved name current, so repeated clicks keep moving Mail.
    void removeUpAndDownReorderTheList()
    {
        EditorFixture f({"Mail", "Bank", "Board"});
        f.selectFavourite(0);
        click(f.button(1079));  // Up on the first: nothing
        QCOMPARE(f.favouriteTexts(), QStringList({"Mail", "Bank", "Board"}));
        QVERIFY(f.applyDisabled());

        click(f.button(1080));
        QCOMPARE(f.favouriteTexts(), QStringList({"Bank", "Mail", "Board"}));
        QCOMPARE(f.favourites()->currentItem()->text(0), QStringLiteral("Mail"));
        QVERIFY(f.applyEnabled());
        click(f.button(1080));
        QCOMPARE(f.favouriteTexts(), QStringList({"Bank", "Board", "Mail"}));
        click(f.button(1080));  // Down on the last: nothing
        QCOMPARE(f.favouriteTexts(), QStringList({"Bank", "Board", "Mail"}));
        click(f.button(1079));
        QCOMPARE(f.favouriteTexts(), QStringList({"Bank", "Mail", "Board"}));
        QCOMPARE(f.favourites()->currentItem()->text(0), QStringLiteral("Mail"));

        // Remove takes out the current item, Mail. favouriteNames returns the list in its shown
        // order.
        click(f.button(1078));
        QCOMPARE(f.favouriteTexts(), QStringList({"Bank", "Board"}));
        QCOMPARE(f.dialog.favouriteNames(), (std::vector<std::string>{"Bank", "Board"}));
    }

    // Save Changes hands back the tree, then the list, then saves with the host's passphrase and
    // asks. Mail's new image 9 appears in the handed-back text and, after saving, in its
    // favourite's icon.
    void saveChangesHandsEverythingBackAndSaves()
    {
        EditorFixture f;
        // Mail gets another icon; its favourite follows on saving.
        f.select("Mail");
        whenOpen<CIconChooserDlg>([](CIconChooserDlg& chooser) {
            findControl<QListWidget>(&chooser, 1110)->setCurrentRow(9);
            click(findControl<QPushButton>(&chooser, 1));
        });
        click(f.button(IconButton));
        f.selectFavourite(1);
        click(f.button(1079));
        f.host.calls.clear();

        click(f.button(1083));
        // Moving Bank up from row 1 made the list Bank, Mail, which is what is handed back.
        QCOMPARE(f.host.calls, (std::vector<std::string>{"tree", "favourites", "save correct horse asking"}));
        QCOMPARE(f.host.trees.back(), f.tree()->writeTreeText());
        QVERIFY(f.host.trees.back().find("\tMail<_IMAGE/>9<_TREE_TYPE/>2\r\n") != std::string::npos);
        QCOMPARE(f.host.favouriteLists.back(), (std::vector<std::string>{"Bank", "Mail"}));
        QCOMPARE(f.favourites()->topLevelItem(1)->icon(0).pixmap(16).toImage(),
                 kestrova::gui::iconStripIcon(9).pixmap(16).toImage());
        QVERIFY(f.applyDisabled());
        // Saving keeps the editor open.
        QVERIFY(f.dialog.isVisible());

        // A save that fails leaves the changes to be saved again.
        f.select("Email");
        click(f.button(1117));
        f.host.saveSucceeds = false;
        // The other Save Changes button takes the same path, including asking; a false return
        // keeps both buttons enabled.
        click(f.button(1082));
        QCOMPARE(f.host.calls.back(), std::string("save correct horse asking"));
        QVERIFY(f.applyEnabled());
    }

    // Closing by the window and by Escape both hand back only the tree. No list is handed back and
    // nothing is saved, even with a change pending.
    void closingHandsTheTreeBackWithoutSaving()
    {
        for (const bool withEscape : {false, true}) {
            EditorFixture f;
            f.select("Mail");
            click(f.button(1113));
            if (withEscape)
                QTest::keyClick(&f.dialog, Qt::Key_Escape);
            else
                f.dialog.close();
            QVERIFY(!f.dialog.isVisible());
            QCOMPARE(f.host.calls, std::vector<std::string>{"tree"});
            QCOMPARE(f.host.trees.back(), f.tree()->writeTreeText());
            // The handed-back text holds the new group with Mail nested under it, one tab deeper.
            QVERIFY(f.host.trees.back().find("\tNew Group<_IMAGE/>1<_TREE_TYPE/>1\r\n\t\tMail") != std::string::npos);
        }
    }

    // Delete is left to the host. On refusal Bank stays selected and listed; on agreement the
    // host's call removes it from the tree and the Favorites list and clears the selection.
    void deleteApplicationRunsTheMainWindowsCommand()
    {
        EditorFixture f;
        // The user says no: the application stays, still selected.
        f.host.agreesToDelete = false;
        f.select("Bank");
        click(f.button(1081));
        QCOMPARE(f.host.calls, std::vector<std::string>{"delete Bank"});
        QCOMPARE(itemText(f.tree()->selectedIndex()), QStringLiteral("Bank"));
        QCOMPARE(f.favouriteTexts(), QStringList({"Mail", "Bank"}));

        // Deleted: gone from the tree and from the Favorites list, nothing left selected.
        f.host.agreesToDelete = true;
        click(f.button(1081));
        QCOMPARE(f.treeOutline().last(), QStringLiteral("Email [3]"));
        QCOMPARE(f.favouriteTexts(), QStringList({"Mail"}));
        QVERIFY(!f.tree()->selectedIndex().isValid());
        QVERIFY(f.enabledSelectionButtons().empty());
    }

    // Loading a tree drops pending changes. addApplication and removeApplication follow the main
    // window without marking changes, and removing Mail also takes it off the Favorites list.
    void theCopyFollowsTheMainWindow()
    {
        EditorFixture f;
        f.select("Bank");
        click(f.button(1113));
        QVERIFY(f.applyEnabled());

        // A repository loaded again: its tree, and no pending changes.
        f.dialog.loadTree(treeFromText(SampleTree));
        QCOMPARE(f.treeOutline().size(), 6);
        QVERIFY(f.applyDisabled());

        f.dialog.addApplication("Shop");
        // An added application goes to the end of the top level with image 2.
        QCOMPARE(f.treeOutline().last(), QStringLiteral("Shop (2)"));
        f.dialog.removeApplication("Mail");
        QVERIFY(!f.treeOutline().contains("  Mail (2)"));
        QCOMPARE(f.favouriteTexts(), QStringList({"Bank"}));
        QVERIFY(f.applyDisabled());

        // The editor works on a copy: the tree it was given stays as it was.
        const GroupTree given = treeFromText("Games<_IMAGE/>4<_TREE_TYPE/>1\r\n");
        // The editor copies the given tree, so editing its copy leaves given's text unchanged.
        f.dialog.loadTree(given);
        f.dialog.addApplication("Shop");
        QCOMPARE(f.treeOutline(), QStringList({"Games [4]", "Shop (2)"}));
        QCOMPARE(given.writeTreeText(), std::string("Games<_IMAGE/>4<_TREE_TYPE/>1\r\n"));
    }

    // At 800 by 500 the tree spans x 7 to 632 and the list x 640 to 790. Both run from y 34 to
    // 494, and the list buttons sit 4 pixels above the tree, left to right from x 640.
    void wideWindowsStretchTheTreeAndTheList()
    {
        EditorFixture f;
        f.dialog.resize(800, 500);
        QTRY_COMPARE(f.tree()->geometry(), QRect(7, 34, 625, 460));
        QCOMPARE(f.favourites()->geometry(), QRect(640, 34, 150, 460));
        QList<int> listButtons;
        for (const int id : {1078, 1077, 1079, 1080, 1083}) {
            QCOMPARE(f.button(id)->y() + f.button(id)->height(), f.tree()->y() - 4);
            listButtons << f.button(id)->x();
        }
        QCOMPARE(listButtons.first(), 640);
        QVERIFY(std::is_sorted(listButtons.begin(), listButtons.end()));
        QVERIFY(listButtons.last() + f.button(1083)->width() <= 790);

        // Narrowing to 500 by 300 resizes the window but leaves the tree at the geometry it had at
        // 800 wide.
        f.dialog.resize(500, 300);
        QTRY_COMPARE(f.dialog.width(), 500);
        QCOMPARE(f.tree()->geometry(), QRect(7, 34, 625, 460));
    }

    // Last: the language stays Italian for the rest of the process.
    void producedTextsAreItalianWithTheMarker()
    {
        QTemporaryDir programFolder;
        QVERIFY(QFile::copy(builtMarkerLibrary(), programFolder.filePath(kestrova::MarkerLibraryFileName)));
        QVERIFY(kestrova::loadLanguage(programFolder.path().toStdString()));

        EditorFixture f;
        QCOMPARE(f.favourites()->headerItem()->text(0), QStringLiteral("Preferite"));
        QCOMPARE(f.button(1111)->toolTip(), QStringLiteral("Aggiungi gruppo figlio"));
        QCOMPARE(f.button(1083)->toolTip(), QStringLiteral("Salva modifiche"));
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Repository Editor"));

        f.select("Email");
        click(f.button(1111));
        QCOMPARE(itemText(f.tree()->selectedIndex()), QStringLiteral("Nuovo Gruppo"));
        f.select("Mail");
        click(f.button(1077));
        // The report text is compared through translate, so the check holds whatever the loaded
        // translation reads.
        QCOMPARE(f.reporter.reports.at(0).text, kestrova::translate("Application is already present in the list"));
        QCOMPARE(f.reporter.reports.at(0).caption, std::string("Errore"));
    }
};

// The slots run in declaration order in one application, which is why the language test is kept
// last.
QTEST_MAIN(ListAppDlgTest)
#include "ListAppDlgTest.moc"
