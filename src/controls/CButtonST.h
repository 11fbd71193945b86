#pragma once

#include <QToolButton>

namespace kestrova::gui {

// Icon button of the dialogs: a flat button showing one picture, with a tooltip (setToolTip).
// The picture is swapped by resource number while the program runs (the save button shows bitmap
// 161 while there are unsaved changes, 163 otherwise). Clicks arrive as clicked().
class CButtonST : public QToolButton {
    Q_OBJECT

public:
    explicit CButtonST(QWidget* parent = nullptr);

    // Shows bitmap `bitmapId` at its own size. An unknown number leaves the button without picture.
    void setBitmap(int bitmapId);
    // Shows icon `iconId` (the buttons that show an icon resource rather than a bitmap).
    void setIconResource(int iconId, QSize size = QSize(32, 32));

    // The number last given to setBitmap, 0 when the button shows an icon resource or nothing.
    int bitmapId() const { return bitmapId_; }
    // The number last given to setIconResource, 0 when the button shows a bitmap or nothing.
    int iconId() const { return iconId_; }

private:
    int bitmapId_ = 0;
    int iconId_ = 0;
};

}  // namespace kestrova::gui
