#include "controls/CComboBoxBold.h"

#include "controls/Resources.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>

namespace kestrova::gui {
namespace {

// Item data role holding the strip position of an item's own icon.
constexpr int ImageRole = Qt::UserRole + 1;

}  // namespace

CComboBoxBold::CComboBoxBold(QWidget* parent) : QComboBox(parent)
{
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    view()->setFont(bold);
    setIconSize(QSize(16, 16));
    // Items added in any way (also plain addItem) get the bold font and, without an image, the
    // box icon.
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { decorateItems(first, last); });
}

void CComboBoxBold::insertItemWithImage(int index, const QString& text, int image)
{
    const int before = count();
    const int row = qBound(0, index, before);  // where QComboBox puts it
    insertItem(row, text);
    if (count() == before)  // the box is full (maxCount)
        return;
    const QIcon picture = iconStripIcon(image);
    if (!picture.isNull()) {
        setItemData(row, image, ImageRole);
        setItemIcon(row, picture);
    }
}

void CComboBoxBold::addItemWithImage(const QString& text, int image)
{
    insertItemWithImage(count(), text, image);
}

int CComboBoxBold::itemImage(int index) const
{
    const QVariant image = itemData(index, ImageRole);
    return image.isValid() ? image.toInt() : -1;
}

void CComboBoxBold::setBoxIcon(int iconId)
{
    boxIconId_ = iconId;
    decorateItems(0, count() - 1);
}

void CComboBoxBold::decorateItems(int first, int last)
{
    const QIcon boxIcon = boxIconId_ != 0 ? icon(boxIconId_) : QIcon();
    for (int row = first; row <= last; ++row) {
        setItemData(row, font(), Qt::FontRole);
        if (!itemData(row, ImageRole).isValid())
            setItemIcon(row, boxIcon);
    }
}

}  // namespace kestrova::gui
