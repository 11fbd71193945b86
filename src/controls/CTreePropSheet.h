#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

#include <vector>

class QLabel;
class QLayout;
class QPushButton;
class QShowEvent;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrova::gui {

// One page of a CTreePropSheet. The page keeps its values in members of its own; the sheet asks
// it to fill its controls from them the first time the page is shown, and to read the controls
// back into them when the user accepts the sheet. A page never shown keeps the values it was
// given, so the caller can read every page's members after the sheet has closed.
class CTreePropPage : public QWidget {
    Q_OBJECT

public:
    // `templateId` is the page's number; `caption` names its node in the sheet's tree, where
    // "Group::Page" puts the page below a node "Group" that has no page of its own; `icon` is a
    // position in the icon strip (-1: none).
    CTreePropPage(int templateId, const QString& caption, int icon, QWidget* parent = nullptr);

    const QString& caption() const { return caption_; }
    int icon() const { return icon_; }
    // Whether the page has been shown (its controls filled) since it was made.
    bool isOpened() const { return opened_; }

    // The first call fills the controls from the members; later calls change nothing.
    void openPage();
    // An opened page reads its controls back into its members; an unopened one keeps them.
    void readBack();

protected:
    virtual void fillControls() = 0;
    virtual void readControls() = 0;

private:
    QString caption_;
    int icon_;
    bool opened_ = false;
};

// A property sheet that lists its pages as a tree with icons beside the page frame. Selecting a
// node shows its page under a caption bar; a node without a page shows a text that asks for one
// of its children. The buttons OK (1), Cancel (2), Apply (12321) and Help (9) stand in one row at
// the bottom right; hiding some moves the others to the right.
class CTreePropSheet : public QDialog {
    Q_OBJECT

public:
    enum ButtonId { OkButton = 1, CancelButton = 2, HelpButton = 9, ApplyButton = 12321 };
    enum ItemRole { PageRole = Qt::UserRole, IconRole };

    static constexpr QSize TemplateSize{490, 305};
    static constexpr QSize ButtonSize{75, 23};
    static constexpr int TreeWidth = 140;
    static constexpr int TreeId = 1000;  // the tree's number

    explicit CTreePropSheet(QWidget* parent = nullptr);

    // Adds `page` (the sheet becomes its parent) at the end of the tree, below the nodes its
    // caption names.
    void addPage(CTreePropPage* page);
    int pageCount() const { return static_cast<int>(pages_.size()); }
    CTreePropPage* page(int index) const;
    int pageIndex(const CTreePropPage* page) const;

    // The page shown; null while a node without a page is selected, or before the sheet opens.
    CTreePropPage* activePage() const;
    // Shows page `index` and selects its node.
    void setActivePage(int index);
    // The page shown when the sheet opens; the first one unless chosen otherwise.
    void setStartPage(int index) { startPage_ = index; }

    // What a node without a page shows; "%s" stands for the node's caption.
    void setEmptyPageText(const QString& text) { emptyPageText_ = text; }

    QTreeWidget* tree() const { return tree_; }
    QPushButton* button(ButtonId id) const;

    // The template's size, or more when the pages need it.
    QSize sizeHint() const override;

public slots:
    // Every opened page reads its controls back, then the sheet closes with OK.
    void accept() override;

signals:
    // Apply: every opened page has read its controls back.
    void applied();
    void helpRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLayout* makePageArea();
    QLayout* makeButtonRow();
    QTreeWidgetItem* parentNodeFor(const QStringList& path);
    void onCurrentNodeChanged(QTreeWidgetItem* node);
    void readBackOpenedPages();

    std::vector<CTreePropPage*> pages_;
    QTreeWidget* tree_ = nullptr;
    QLabel* captionBar_ = nullptr;
    QStackedWidget* frame_ = nullptr;
    QLabel* emptyPage_ = nullptr;
    std::vector<QPushButton*> buttons_;
    QString emptyPageText_;
    int startPage_ = 0;
};

}  // namespace kestrova::gui
