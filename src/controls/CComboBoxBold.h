#pragma once

#include <QComboBox>

namespace kestrova::gui {

// Drop-down list whose items are drawn in bold, each with an icon: a picture of the icon strip
// (the favourites of the main window show the icon of their tree node), or the box's own icon for
// items that have none (the "New Application" item).
class CComboBoxBold : public QComboBox {
    Q_OBJECT

public:
    explicit CComboBoxBold(QWidget* parent = nullptr);

    // Inserts `text` at `index` with icon `image` of the icon strip (-1: the box icon).
    void insertItemWithImage(int index, const QString& text, int image);
    void addItemWithImage(const QString& text, int image);

    // The strip position of an item's icon; -1 when it shows the box icon or there is no such item.
    int itemImage(int index) const;

    // Icon resource `iconId` becomes the icon of every item without an image of its own.
    void setBoxIcon(int iconId);
    int boxIconId() const { return boxIconId_; }

private:
    void decorateItems(int first, int last);

    int boxIconId_ = 0;
};

}  // namespace kestrova::gui
