/*
 * Shows the whole icon strip as a fixed, single-selection icon grid. On OK it turns the selected
 * item's label back into the icon number.
 */
#include "tools/gui/CIconChooserDlg.h"

#include "controls/ControlId.h"
#include "controls/Resources.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova::gui {

CIconChooserDlg::CIconChooserDlg(QWidget* parent) : QDialog(parent)
{
    setControlId(this, DialogId, QStringLiteral("iconChooserDialog"));
    setWindowTitle(QStringLiteral("Choose an icon"));

    icons_ = new QListWidget(this);
    setControlId(icons_, 1110, QStringLiteral("icons"));
    icons_->setViewMode(QListView::IconMode);
    icons_->setMovement(QListView::Static);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setSelectionMode(QAbstractItemView::SingleSelection);
    icons_->setIconSize(iconStripIconSize());
    icons_->setGridSize(QSize(40, 40));
    // The label text is the choice that accept reads back: the first item shows strip icon 0 and
    // yields 1.
    for (int number = 1; number <= IconStripCount; ++number)
        icons_->addItem(new QListWidgetItem(iconStripIcon(number - 1), QString::number(number)));

    QPushButton* ok = numberedButton(QStringLiteral("OK"), 1, QStringLiteral("ok"), this);
    ok->setDefault(true);
    QPushButton* cancel = numberedButton(QStringLiteral("Cancel"), 2, QStringLiteral("cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(icons_);
    layout->addLayout(buttons);
    resize(420, 320);

    // OK goes through the overridden accept, which keeps the dialog open while nothing is
    // selected.
    connect(ok, &QPushButton::clicked, this, &CIconChooserDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CIconChooserDlg::accept()
{
    const QList<QListWidgetItem*> selected = icons_->selectedItems();
    // With nothing selected the dialog stays open and chosenIcon_ keeps its value.
    if (selected.isEmpty())
        return;
    // The labels hold only digits, so toInt gives the number the label shows.
    chosenIcon_ = selected.first()->text().toInt();
    QDialog::accept();
}

}  // namespace kestrova::gui
