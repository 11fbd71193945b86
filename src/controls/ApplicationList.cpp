/*
 * Shows a read-only list of applications, one selectable row at a time, and reports the chosen
 * application to the host through showApplication. Each row shows a converted name in its first
 * column and also keeps the exact stored bytes under a private role, so the name handed back is
 * never the converted display text. Callers set the columns, append rows, and then adjust widths
 * with the two width helpers.
 */
#include "controls/ApplicationList.h"

#include "controls/StoredText.h"

#include <QByteArray>
#include <QHeaderView>

#include <algorithm>

namespace kestrova::gui {
namespace {

// The row's application as stored, so a name that is not UTF-8 comes back byte for byte.
constexpr int NameRole = Qt::UserRole;

}  // namespace

ApplicationList::ApplicationList(ApplicationListHost& host, QWidget* parent) : QTreeWidget(parent), host_(host)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &ApplicationList::onSelectionChanged);
}

void ApplicationList::setColumns(std::initializer_list<Column> columns)
{
    QStringList headers;
    for (const Column& column : columns)
        headers << column.header;
    setColumnCount(int(headers.size()));
    setHeaderLabels(headers);
    int index = 0;
    for (const Column& column : columns) {
        headerItem()->setTextAlignment(index, Qt::AlignLeft | Qt::AlignVCenter);
        setColumnWidth(index++, column.width);
    }
}

QTreeWidgetItem* ApplicationList::addApplication(const std::string& name)
{
    auto* row = new QTreeWidgetItem(this);
    row->setText(0, fromStoredText(name));
    // The raw bytes are kept beside the display text because fromStoredText may change the name,
    // and applicationName must return exactly what was stored.
    row->setData(0, NameRole, QByteArray(name.data(), qsizetype(name.size())));
    return row;
}

std::string ApplicationList::applicationName(const QTreeWidgetItem& row)
{
    // A row that addApplication did not create has no data under NameRole, so this gives an empty
    // string.
    return row.data(0, NameRole).toByteArray().toStdString();
}

void ApplicationList::shareWidthEqually()
{
    if (columnCount() == 0)
        return;
    // Integer division drops the remainder before one pixel is taken off: a width of 400 over 3
    // columns gives 133 - 1 = 132 for each column.
    const int share = width() / columnCount() - 1;
    for (int column = 0; column < columnCount(); ++column)
        setColumnWidth(column, share);
}

void ApplicationList::widenToContents(int column)
{
    // Taking the larger value means a column that is already wider stays as it is: a width of 120
    // with a content hint of 90 remains 120.
    setColumnWidth(column, std::max(columnWidth(column), sizeHintForColumn(column)));
}

void ApplicationList::onSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // A cleared selection gives an empty list, and then the host is not called; under
    // SingleSelection the first item is the only one.
    if (!selected.isEmpty())
        host_.showApplication(applicationName(*selected.first()));
}

}  // namespace kestrova::gui
