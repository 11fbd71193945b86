/*
 * Shows property pages in a dialog, with a tree of page names on the left and a stacked frame on
 * the right. addPage() splits each caption on "::" into group nodes and a leaf node, and stores
 * the page's index in the leaf under PageRole (group nodes hold -1). A change of the tree's
 * current node goes to onCurrentNodeChanged(), which opens the page the first time it is shown, or
 * shows the empty-page text for a group node. OK and Apply ask only opened pages to read their
 * controls back; Cancel reads nothing back.
 */
#include "controls/CTreePropSheet.h"

#include "controls/ControlId.h"
#include "controls/Resources.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova::gui {

CTreePropPage::CTreePropPage(int templateId, const QString& caption, int icon, QWidget* parent)
    : QWidget(parent), caption_(caption), icon_(icon)
{
    // The page is known by its template number as its control id.
    setControlId(this, templateId);
}

void CTreePropPage::openPage()
{
    if (opened_)
        return;
    // Set before fillControls(), so a call made from inside fillControls() does nothing.
    opened_ = true;
    fillControls();
}

void CTreePropPage::readBack()
{
    if (opened_)
        readControls();
}

CTreePropSheet::CTreePropSheet(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 8, 9);
    layout->setSpacing(7);
    layout->addLayout(makePageArea(), 1);
    layout->addLayout(makeButtonRow());

    // Connected after both builders ran, since they create tree_ and the buttons that button()
    // looks up.
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { onCurrentNodeChanged(current); });
    connect(button(OkButton), &QPushButton::clicked, this, &CTreePropSheet::accept);
    connect(button(CancelButton), &QPushButton::clicked, this, &CTreePropSheet::reject);
    // Apply reads the pages back and keeps the sheet open.
    connect(button(ApplyButton), &QPushButton::clicked, this, [this] {
        readBackOpenedPages();
        emit applied();
    });
    connect(button(HelpButton), &QPushButton::clicked, this, &CTreePropSheet::helpRequested);
}

// The tree at the left; at the right the caption bar over the frame that shows one page.
QLayout* CTreePropSheet::makePageArea()
{
    tree_ = new QTreeWidget(this);
    setControlId(tree_, TreeId, QStringLiteral("pageTree"));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    // Turned on by addPage() once a page sits below a group.
    tree_->setRootIsDecorated(false);
    tree_->setFixedWidth(TreeWidth);
    const QSize iconSize = iconStripIconSize();
    if (iconSize.isValid())
        tree_->setIconSize(iconSize);

    captionBar_ = new QLabel(this);
    captionBar_->setObjectName(QStringLiteral("pageCaption"));
    captionBar_->setAutoFillBackground(true);
    captionBar_->setBackgroundRole(QPalette::Dark);
    captionBar_->setForegroundRole(QPalette::BrightText);
    captionBar_->setMargin(3);
    QFont bold = captionBar_->font();
    bold.setBold(true);
    captionBar_->setFont(bold);

    frame_ = new QStackedWidget(this);
    frame_->setObjectName(QStringLiteral("pageFrame"));
    // The frame's first widget; being a QLabel, it makes activePage() return null while it is
    // shown.
    emptyPage_ = new QLabel(frame_);
    emptyPage_->setObjectName(QStringLiteral("emptyPageText"));
    emptyPage_->setAlignment(Qt::AlignCenter);
    emptyPage_->setWordWrap(true);
    frame_->addWidget(emptyPage_);

    auto* pageColumn = new QVBoxLayout;
    pageColumn->setSpacing(4);
    pageColumn->addWidget(captionBar_);
    pageColumn->addWidget(frame_, 1);
    auto* body = new QHBoxLayout;
    body->setSpacing(7);
    body->addWidget(tree_);
    body->addLayout(pageColumn, 1);
    return body;
}

QLayout* CTreePropSheet::makeButtonRow()
{
    // Fixed-size buttons spaced as the sheet's template places them: at its own size the last two
    // stand at (324, 273) and (407, 273).
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    // The stretch in front pushes the buttons to the right, and a hidden button leaves its space
    // to it, so the rest shift right.
    buttonRow->addStretch(1);
    struct ButtonText {
        const char* text;
        ButtonId id;
        const char* role;
    };
    const ButtonText buttons[] = {{"OK", OkButton, "ok"},
                                  {"Cancel", CancelButton, "cancel"},
                                  {"&Apply", ApplyButton, "apply"},
                                  {"Help", HelpButton, "help"}};
    for (const ButtonText& text : buttons) {
        QPushButton* button =
            numberedButton(QString::fromLatin1(text.text), text.id, QString::fromLatin1(text.role), this);
        button->setFixedSize(ButtonSize);
        buttonRow->addWidget(button);
        buttons_.push_back(button);
    }
    // Runs after the loop because button() searches buttons_.
    button(OkButton)->setDefault(true);
    return buttonRow;
}

QSize CTreePropSheet::sizeHint() const
{
    // For example, a minimum hint of 520 × 280 gives 520 × 305.
    return TemplateSize.expandedTo(minimumSizeHint());
}

void CTreePropSheet::addPage(CTreePropPage* page)
{
    // "Group::Sub::Page" gives the path Group, Sub and the node text Page; a caption without "::"
    // gives an empty path and a top-level node.
    QStringList path = page->caption().split(QStringLiteral("::"));
    const QString nodeText = path.takeLast();
    QTreeWidgetItem* parentNode = parentNodeFor(path);
    auto* node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(tree_);
    node->setText(0, nodeText);
    // pageCount() before the push is the index the page is about to get.
    node->setData(0, PageRole, pageCount());
    node->setData(0, IconRole, page->icon());
    node->setIcon(0, iconStripIcon(page->icon()));

    pages_.push_back(page);
    // The frame takes the page over as a child widget.
    frame_->addWidget(page);
    if (parentNode)
        tree_->setRootIsDecorated(true);
}

QTreeWidgetItem* CTreePropSheet::parentNodeFor(const QStringList& path)
{
    QTreeWidgetItem* parent = tree_->invisibleRootItem();
    for (const QString& text : path) {
        QTreeWidgetItem* found = nullptr;
        // The first child with that text is used, whether it is a group or a page node.
        for (int i = 0; i < parent->childCount() && !found; ++i) {
            if (parent->child(i)->text(0) == text)
                found = parent->child(i);
        }
        if (!found) {
            found = new QTreeWidgetItem(parent);
            found->setText(0, text);
            // -1 in both roles marks a group: page(-1) is null, so selecting it shows the
            // empty-page text.
            found->setData(0, PageRole, -1);
            found->setData(0, IconRole, -1);
            found->setExpanded(true);
        }
        parent = found;
    }
    // An empty path returns null, so addPage() puts the node at the top level.
    return parent == tree_->invisibleRootItem() ? nullptr : parent;
}

CTreePropPage* CTreePropSheet::page(int index) const
{
    // Out-of-range indices, -1 included, give null.
    return index >= 0 && index < pageCount() ? pages_[std::size_t(index)] : nullptr;
}

int CTreePropSheet::pageIndex(const CTreePropPage* page) const
{
    const auto found = std::find(pages_.begin(), pages_.end(), page);
    return found == pages_.end() ? -1 : int(found - pages_.begin());
}

CTreePropPage* CTreePropSheet::activePage() const
{
    return qobject_cast<CTreePropPage*>(frame_->currentWidget());
}

void CTreePropSheet::setActivePage(int index)
{
    if (!page(index))
        return;
    // Walks every node, nested ones included; group nodes hold -1 and never match.
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        if ((*it)->data(0, PageRole).toInt() == index) {
            tree_->setCurrentItem(*it);
            // A node that is current already raises no change; its page still has to show.
            onCurrentNodeChanged(*it);
            return;
        }
    }
}

QPushButton* CTreePropSheet::button(ButtonId id) const
{
    for (QPushButton* button : buttons_) {
        // Found by the control id that numberedButton() gave it; null for an id not in the row.
        if (controlId(button) == id)
            return button;
    }
    return nullptr;
}

void CTreePropSheet::accept()
{
    // Read back before closing, so the pages' members are up to date when the dialog returns.
    readBackOpenedPages();
    QDialog::accept();
}

void CTreePropSheet::showEvent(QShowEvent* event)
{
    // Selects the start page only while nothing is selected yet; an out-of-range start page leaves
    // nothing selected.
    if (!activePage() && !tree_->currentItem())
        setActivePage(startPage_);
    QDialog::showEvent(event);
}

void CTreePropSheet::onCurrentNodeChanged(QTreeWidgetItem* node)
{
    // The tree reports null when its current item is cleared.
    if (!node)
        return;
    captionBar_->setText(node->text(0));
    CTreePropPage* shown = page(node->data(0, PageRole).toInt());
    if (!shown) {
        // The text is copied first so the stored template keeps its "%s"; every "%s" becomes the
        // node's caption.
        emptyPage_->setText(QString(emptyPageText_).replace(QStringLiteral("%s"), node->text(0)));
        frame_->setCurrentWidget(emptyPage_);
        return;
    }
    shown->openPage();
    frame_->setCurrentWidget(shown);
}

void CTreePropSheet::readBackOpenedPages()
{
    // In the order the pages were added; pages never opened keep their members.
    for (CTreePropPage* page : pages_)
        page->readBack();
}

}  // namespace kestrova::gui
