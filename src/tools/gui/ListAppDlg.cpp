/*
 * Builds the repository editor: a tree view over the dialog's own working copy of the group tree,
 * the Favorites list beside it, and two rows of icon buttons made from one table. The main window
 * feeds data in through fill, loadTree, addApplication, removeApplication and appendFavourite. The
 * user's edits change only workingTree_ and the list until saveChanges hands both back through
 * RepositoryEditorHost and saves; closing hands back the tree alone. Edits enable both Save
 * buttons, and applySelectionRules re-enables the tree buttons whenever the tree's selection
 * moves. Buttons live in buttons_, keyed by their numbers, and are reached through button().
 */
#include "tools/gui/ListAppDlg.h"

#include "controls/ApplicationList.h"
#include "controls/CSerializedTreeCtrl.h"
#include "controls/ControlId.h"
#include "controls/Resources.h"
#include "controls/StoredText.h"
#include "repository/Reporter.h"
#include "settings/Translation.h"
#include "settings/gui/TranslatedText.h"
#include "tools/gui/CIconChooserDlg.h"
#include "tools/gui/CMoveToGroupDlg.h"
#include "tools/gui/FavouritesList.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>

namespace kestrova::gui {
namespace {

// Button numbers.
constexpr int ChildButton = 1111;
constexpr int SiblingButton = 1117;
constexpr int RenameButton = 1112;
constexpr int MoveGroupButton = 1116;
constexpr int DeleteGroupButton = 1114;
constexpr int AddToGroupButton = 1113;
constexpr int MoveApplicationButton = 1115;
constexpr int IconButton = 1109;
constexpr int UpButton = 1079;
constexpr int DownButton = 1080;
constexpr int AddButton = 1077;
constexpr int RemoveButton = 1078;
constexpr int TreeApplyButton = 1082;
constexpr int ListApplyButton = 1083;
constexpr int DeleteApplicationButton = 1081;

// Each button is 28 by 26 and the next starts 30 further right, leaving a 2-pixel gap; both rows
// sit at y 4, and the tree and list start at y 34, below them.
constexpr QSize ButtonSize{28, 26};
constexpr int ButtonStep = 30;
constexpr int ButtonTop = 4;
constexpr int ControlsTop = 34;

}  // namespace

// The Favorites list shows its entries through the editor's host.
class ListAppDlg::EntryShower : public ApplicationListHost {
public:
    explicit EntryShower(RepositoryEditorHost& host) : host_(host) {}
    void showApplication(const std::string& name) override { host_.showApplication(name); }

private:
    RepositoryEditorHost& host_;
};

// shower_ is made in the initializer list because the Favorites list keeps a reference to it; the
// view is attached to workingTree_ before any command can run, and the buttons exist before
// setApplyEnabled and applySelectionRules look them up.
ListAppDlg::ListAppDlg(RepositoryEditorHost& host, Reporter& reporter, Confirm confirm, QWidget* parent)
    : QDialog(parent),
      host_(host),
      reporter_(reporter),
      confirm_(std::move(confirm)),
      translate_([](const std::string& english) { return translate(english); }),
      shower_(std::make_unique<EntryShower>(host))
{
    setControlId(this, DialogId, QStringLiteral("repositoryEditorDialog"));
    setWindowTitle(QStringLiteral("Repository Editor"));

    tree_ = new CSerializedTreeCtrl(this);
    setControlId(tree_, 1075, QStringLiteral("groupTree"));
    tree_->setTranslate(translate_);
    tree_->setRenameAnyNode(true);
    tree_->setEditTriggers(QAbstractItemView::SelectedClicked);
    tree_->setDragAndDropEnabled(true);
    tree_->showTree(&workingTree_);

    // The list asks for each name's icon through imageOfName, so icons come from the working copy,
    // not from the repository's tree.
    favourites_ = new FavouritesList(*shower_, [this](const std::string& name) { return imageOfName(name); }, this);
    setControlId(favourites_, 1073, QStringLiteral("favourites"));

    createButtons();
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListAppDlg::applySelectionRules);
    connect(tree_, &CSerializedTreeCtrl::treeChanged, this, [this] { setApplyEnabled(true); });
    // Both signals lead to the same check so that a click on a row that is already selected also
    // re-checks the Remove button.
    connect(favourites_, &QTreeWidget::itemSelectionChanged, this, &ListAppDlg::onFavouriteChosen);
    connect(favourites_, &QTreeWidget::itemClicked, this, &ListAppDlg::onFavouriteChosen);

    // Controls are placed for the template size until a wide enough resize; with nothing selected,
    // applySelectionRules turns off every selection-bound button, while Up and Down stay enabled
    // and rely on the list refusing a move without a selected row.
    resize(TemplateSize);
    placeControls(TemplateSize);
    setApplyEnabled(false);
    applySelectionRules();
}

// Qt deletes child widgets in the QWidget destructor, which runs after workingTree_ has already
// been destroyed, so the view is detached here first.
ListAppDlg::~ListAppDlg()
{
    // The tree view outlives the working copy it shows.
    tree_->showTree(nullptr);
}

void ListAppDlg::createButtons()
{
    // One row per button: its number, icon number, tooltip, object role and the member called on
    // click.
    struct ButtonInfo {
        int id;
        int icon;
        const char* hint;
        const char* role;
        void (ListAppDlg::*command)();
    };
    // Move group and Move Application share moveItem, and both Save buttons share saveChanges; the
    // table's order places nothing, since placeControls positions buttons by number.
    static const ButtonInfo infos[] = {
        {ChildButton, 198, "Add Child group", "addChildGroup", &ListAppDlg::addChildGroup},
        {SiblingButton, 199, "Add Sibling group", "addSiblingGroup", &ListAppDlg::addSiblingGroup},
        {RenameButton, 201, "Rename group", "renameGroup", &ListAppDlg::renameItem},
        {MoveGroupButton, 200, "Move group", "moveGroup", &ListAppDlg::moveItem},
        {DeleteGroupButton, 203, "Delete group", "deleteGroup", &ListAppDlg::deleteGroup},
        {AddToGroupButton, 202, "Add Application to group", "addApplicationToGroup", &ListAppDlg::addToNewGroup},
        {MoveApplicationButton, 204, "Move Application to group", "moveApplication", &ListAppDlg::moveItem},
        {IconButton, 205, "Change Icon", "changeIcon", &ListAppDlg::changeIcon},
        {UpButton, 206, "Move Up", "moveUp", &ListAppDlg::moveFavouriteUp},
        {DownButton, 207, "Move Down", "moveDown", &ListAppDlg::moveFavouriteDown},
        {AddButton, 208, "Add To List", "addToList", &ListAppDlg::addFavourite},
        {RemoveButton, 209, "Remove From List", "removeFromList", &ListAppDlg::removeFavourite},
        {TreeApplyButton, 210, "Save Changes", "saveChanges", &ListAppDlg::saveChanges},
        {ListApplyButton, 210, "Save Changes", "saveListChanges", &ListAppDlg::saveChanges},
        {DeleteApplicationButton, 211, "Delete Application", "deleteApplication",
         &ListAppDlg::deleteSelectedApplication},
    };
    for (const ButtonInfo& info : infos) {
        QPushButton* button = numberedButton(QString(), info.id, QString::fromLatin1(info.role), this);
        button->setIcon(icon(info.icon));
        button->setToolTip(translated(info.hint));
        // A button stays at 0,0 until placeControls moves it.
        button->resize(ButtonSize);
        connect(button, &QPushButton::clicked, this, info.command);
        // Every number later passed to button() must be in this table, since button() uses
        // map::at, which throws for a missing key.
        buttons_[info.id] = button;
    }
}

// --- Data from the main window -------------------------------------------------------------------

void ListAppDlg::fill(const std::vector<std::string>& names)
{
    favourites_->fill(names);
    // Remove stays off until onFavouriteChosen sees a selected row again.
    button(RemoveButton)->setEnabled(false);
}

void ListAppDlg::loadTree(const GroupTree& tree)
{
    // The view lets go of the old nodes before they go.
    tree_->showTree(nullptr);
    workingTree_ = tree;
    tree_->showTree(&workingTree_);
    // Apply goes off because the copy equals the repository's tree again, and the button rules are
    // re-applied for the nodes the view now shows.
    setApplyEnabled(false);
    applySelectionRules();
}

void ListAppDlg::addApplication(const std::string& name)
{
    // A null parent puts the application at the top level with the new-application image; Apply is
    // not enabled, as the change mirrors the main window's.
    tree_->groupModel()->insert(nullptr, name, GroupTree::NewApplicationImage, GroupTree::Kind::Application);
}

void ListAppDlg::removeApplication(const std::string& name)
{
    // A selected application that goes leaves nothing selected.
    tree_->groupModel()->removeApplication(name);
    favourites_->removeName(name);
}

void ListAppDlg::appendFavourite(const std::string& name)
{
    // The AddResult is ignored and Apply is untouched: a duplicate or a full list leaves the list
    // as it is.
    favourites_->add(name);
}

std::vector<std::string> ListAppDlg::favouriteNames() const
{
    return favourites_->names();
}

int ListAppDlg::imageOfName(const std::string& name)
{
    // A name with no node in the working copy, such as one removed from the tree, gets -1, which
    // the list takes as no icon.
    const GroupTree::Node* node = workingTree_.findByName(name);
    return node ? node->image : -1;
}

// --- Handing back --------------------------------------------------------------------------------

void ListAppDlg::saveChanges()
{
    // Icons are refreshed first so each favourite shows the image its application now has in the
    // edited tree.
    favourites_->refreshIcons();
    // The main window takes the tree first, so its favourites and the saved file both see it.
    host_.replaceTree(workingTree_);
    host_.refillFavourites(favourites_->names());
    // The tree and favourites are handed back even if saving fails; Apply stays on after a failed
    // save so the user can try again.
    if (host_.saveRepositoryWithPassphrase(host_.repositoryPassphrase(), true))
        setApplyEnabled(false);
}

void ListAppDlg::reject()
{
    // Only a visible window hands its tree back, so a reject on the hidden editor leaves the
    // repository's tree as it is.
    if (isVisible())
        host_.replaceTree(workingTree_);
    QDialog::reject();
}

void ListAppDlg::setApplyEnabled(bool enabled)
{
    button(TreeApplyButton)->setEnabled(enabled);
    button(ListApplyButton)->setEnabled(enabled);
}

// --- Selection -----------------------------------------------------------------------------------

void ListAppDlg::applySelectionRules()
{
    const GroupTree::Node* node = tree_->selectedNode();
    // Selecting a group enables Child, Sibling, Rename, Move group, Delete group and Icon and
    // disables the application buttons; no selection is neither, so only Up and Down stay on.
    const bool group = node && !node->isApplication();
    const bool application = node && node->isApplication();
    for (const int id : {ChildButton, SiblingButton, RenameButton, MoveGroupButton, DeleteGroupButton})
        button(id)->setEnabled(group);
    for (const int id : {AddToGroupButton, MoveApplicationButton, AddButton, DeleteApplicationButton})
        button(id)->setEnabled(application);
    button(IconButton)->setEnabled(node != nullptr);
    // Any change of the tree's selection turns Remove off until a favourite is chosen again.
    button(RemoveButton)->setEnabled(false);
    if (application)
        host_.showApplication(node->text);
}

void ListAppDlg::onFavouriteChosen()
{
    // selectedPosition is -1 without a selected row, which keeps Remove off.
    button(RemoveButton)->setEnabled(favourites_->selectedPosition() >= 0);
}

// --- Tree commands -------------------------------------------------------------------------------

void ListAppDlg::addChildGroup()
{
    const GroupTree::Node* node = tree_->selectedNode();
    // The button is enabled only for groups; the command repeats that rule itself.
    if (node && !node->isApplication())
        tree_->addChildGroup();
}

void ListAppDlg::addSiblingGroup()
{
    tree_->addSiblingGroup();
}

void ListAppDlg::renameItem()
{
    tree_->renameSelected();
}

void ListAppDlg::deleteGroup()
{
    tree_->deleteSelected(confirm_, reporter_);
}

void ListAppDlg::addToNewGroup()
{
    tree_->wrapSelectedInNewGroup();
}

void ListAppDlg::moveItem()
{
    const GroupTree::Node* node = tree_->selectedNode();
    // Without a selection the user is told and no dialog opens; otherwise the target dialog gets
    // the selected item's text.
    if (!node) {
        reportError(reporter_, translate_, "You must to select a tree item before");
        return;
    }
    CMoveToGroupDlg dialog(node->text, this);
    if (dialog.exec() == QDialog::Accepted)
        tree_->moveSelectedToGroup(dialog.targetGroup(), reporter_);
}

void ListAppDlg::changeIcon()
{
    CIconChooserDlg dialog(this);
    // Apply goes on only when the chooser was accepted and the view reports that the selected
    // item's icon was set.
    if (dialog.exec() == QDialog::Accepted && tree_->setSelectedIconFromChooser(dialog.chosenIcon()))
        setApplyEnabled(true);
}

void ListAppDlg::deleteSelectedApplication()
{
    const GroupTree::Node* node = tree_->selectedNode();
    if (!node || !node->isApplication())
        return;
    // The name is copied before the host runs the deletion, because the host's removeApplication
    // takes the node out of workingTree_, after which node can no longer be read.
    const std::string name = node->text;
    host_.deleteApplicationNamed(name);
    // The application stays selected unless it is gone.
    if (const GroupTree::Node* application = workingTree_.findApplication(name))
        tree_->selectNode(application);
}

// --- Favorites commands --------------------------------------------------------------------------

void ListAppDlg::addFavourite()
{
    const GroupTree::Node* node = tree_->selectedNode();
    if (!node || !node->isApplication())
        return;
    // Only a real addition enables Apply; a duplicate or a list already holding MaxNames (20)
    // names is reported instead.
    switch (favourites_->add(node->text)) {
    case FavouritesList::AddResult::Added: setApplyEnabled(true); break;
    case FavouritesList::AddResult::AlreadyPresent:
        reportError(reporter_, translate_, "Application is already present in the list");
        break;
    case FavouritesList::AddResult::Full:
        reportError(reporter_, translate_,
                    "List is full, remove some application from the list before to insert another one");
        break;
    }
}

void ListAppDlg::removeFavourite()
{
    // Apply goes on only when a row was actually removed or moved.
    if (favourites_->removeSelected())
        setApplyEnabled(true);
}

void ListAppDlg::moveFavouriteUp()
{
    if (favourites_->moveSelectedUp())
        setApplyEnabled(true);
}

void ListAppDlg::moveFavouriteDown()
{
    if (favourites_->moveSelectedDown())
        setApplyEnabled(true);
}

// --- Window --------------------------------------------------------------------------------------

void ListAppDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows the program itself triggers re-apply the rules, so opening the editor shows the
    // selected application again, while the window system re-showing it does not.
    if (!event->spontaneous())
        applySelectionRules();
}

void ListAppDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Below WideLayoutWidth (540) the controls keep their last placement instead of following the
    // window.
    if (event->size().width() >= WideLayoutWidth)
        placeControls(event->size());
}

void ListAppDlg::placeControls(QSize clientSize)
{
    const int width = clientSize.width();
    const int height = clientSize.height();
    // At the template size 560 by 360 the list starts at 560 - 10 - 150 = 400, the tree spans x 7
    // to 392 (width 385), both are 320 high, leaving an 8-pixel gap and a 10-pixel right margin.
    const int listLeft = width - 10 - FavouritesWidth;
    tree_->setGeometry(7, ControlsTop, width - 175, height - 40);
    favourites_->setGeometry(listLeft, ControlsTop, FavouritesWidth, height - 40);
    // The tree row holds 10 buttons from x 7, the last at 277; the list row holds 5 from the
    // list's left edge, so at 400 the last starts at 520 and ends at 548, inside the list's width.
    placeButtonRow({ChildButton, SiblingButton, RenameButton, MoveGroupButton, DeleteGroupButton, AddToGroupButton,
                    MoveApplicationButton, IconButton, DeleteApplicationButton, TreeApplyButton},
                   7);
    placeButtonRow({RemoveButton, AddButton, UpButton, DownButton, ListApplyButton}, listLeft);
}

void ListAppDlg::placeButtonRow(std::initializer_list<int> ids, int left)
{
    // Buttons are spaced ButtonStep apart in the order given.
    int x = left;
    for (const int id : ids) {
        button(id)->move(x, ButtonTop);
        x += ButtonStep;
    }
}

}  // namespace kestrova::gui
