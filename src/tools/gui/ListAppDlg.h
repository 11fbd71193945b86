#pragma once

#include "repository/GroupTree.h"
#include "repository/MessageText.h"
#include "repository/SecureBuffer.h"

#include <QDialog>
#include <QSize>
#include <QString>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QPushButton;
class QResizeEvent;
class QShowEvent;

namespace kestrova {
class Reporter;
}

namespace kestrova::gui {

class CSerializedTreeCtrl;
class FavouritesList;

// What the repository editor needs of the main window. The signatures are those of the main
// window's own operations, so it serves them as they are.
class RepositoryEditorHost {
public:
    virtual ~RepositoryEditorHost() = default;
    // Leaves edit mode and shows application `name` (its stored bytes) in the entry form.
    virtual void showApplication(const std::string& name) = 0;
    // Shows application `name` and runs "Delete Application" on it, questions included. When the
    // application goes, the main window also takes it out of the editor (removeApplication).
    virtual void deleteApplicationNamed(const std::string& name) = 0;
    // The editor's working copy of the tree replaces the repository's tree.
    virtual void replaceTree(const GroupTree& tree) = 0;
    // The main window's favourites become `names`, in this order.
    virtual void refillFavourites(const std::vector<std::string>& names) = 0;
    // The passphrase of the open repository.
    virtual SecureBuffer repositoryPassphrase() const = 0;
    // Saves the repository with `passphrase`; a repository without a file asks first when
    // `askForNewRepository`. False when a save failed.
    virtual bool saveRepositoryWithPassphrase(std::string_view passphrase, bool askForNewRepository) = 0;
};

// The "Repository Editor" (dialog 140): a modeless window made once by the main window, where the
// user rearranges a copy of the group tree (1075) and keeps the Favorites list (1073).
//
// The tree buttons work on the selected item: Child (1111), Sibling (1117), Rename (1112), Move
// group (1116) and Delete (1114) on groups; AddTo (1113), Move application (1115) and Delete
// Application (1081) on applications; Icon (1109) on either. The list buttons are Add (1077, the
// selected application), Remove (1078), Up (1079) and Down (1080). Either "Save Changes" (1082,
// 1083) hands the tree and the favourites back to the main window and saves the repository;
// closing the window hands the tree back without saving.
class ListAppDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int DialogId = 140;
    static constexpr QSize TemplateSize{560, 360};
    // From this client width on, the tree and the list follow the window's size.
    static constexpr int WideLayoutWidth = 540;
    static constexpr int FavouritesWidth = 150;

    // Asks the user a yes/no question ("Kestrova", exclamation icon); true for Yes.
    using Confirm = std::function<bool(const QString& question)>;

    ListAppDlg(RepositoryEditorHost& host, Reporter& reporter, Confirm confirm, QWidget* parent = nullptr);
    ~ListAppDlg() override;

    // The Favorites list becomes `names` (the main window's favourites), each with its tree icon.
    void fill(const std::vector<std::string>& names);
    // The working copy becomes a copy of `tree` (the repository's); unsaved changes of the
    // editor are dropped.
    void loadTree(const GroupTree& tree);
    // Keeps the copy in step with the main window: a new application at the top level, and a
    // deleted one out of the tree and the Favorites list.
    void addApplication(const std::string& name);
    void removeApplication(const std::string& name);
    // A favourite the main window added goes to the end of the Favorites list, as it did there
    // (nothing when the list has it already or is full). Not a change of the editor's own.
    void appendFavourite(const std::string& name);

    CSerializedTreeCtrl& tree() { return *tree_; }
    std::vector<std::string> favouriteNames() const;

    // "Save Changes".
    void saveChanges();
    // Closing the window (close box, Escape) hands the tree back.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class EntryShower;

    void createButtons();
    QPushButton* button(int id) const { return buttons_.at(id); }
    void placeControls(QSize clientSize);
    void placeButtonRow(std::initializer_list<int> ids, int left);
    void setApplyEnabled(bool enabled);
    int imageOfName(const std::string& name);

    // The enabled buttons follow the tree's selection; a selected application is shown.
    void applySelectionRules();
    void onFavouriteChosen();

    void addChildGroup();
    void addSiblingGroup();
    void renameItem();
    void deleteGroup();
    void addToNewGroup();
    void moveItem();
    void changeIcon();
    void deleteSelectedApplication();
    void addFavourite();
    void removeFavourite();
    void moveFavouriteUp();
    void moveFavouriteDown();

    RepositoryEditorHost& host_;
    Reporter& reporter_;
    Confirm confirm_;
    const TranslateFunction translate_;
    std::unique_ptr<EntryShower> shower_;
    // The editor's working copy of the repository's tree: taken by loadTree, handed back by Save
    // Changes and by closing the window.
    GroupTree workingTree_;
    CSerializedTreeCtrl* tree_ = nullptr;
    FavouritesList* favourites_ = nullptr;
    std::map<int, QPushButton*> buttons_;
};

}  // namespace kestrova::gui
