/*
 * Shows either a numbered bitmap or a numbered icon resource on a flat, icon-only tool button and
 * remembers which number is shown. Each setter sets the other number to zero, so at most one of
 * the two is nonzero.
 */
#include "controls/CButtonST.h"

#include "controls/Resources.h"

namespace kestrova::gui {

CButtonST::CButtonST(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void CButtonST::setBitmap(int bitmapId)
{
    const QPixmap picture = bitmap(bitmapId);
    bitmapId_ = bitmapId;
    iconId_ = 0;
    setIcon(picture.isNull() ? QIcon() : QIcon(picture));
    // An unknown bitmap clears the icon but keeps the previous icon size, and bitmapId_ still
    // records the number.
    if (!picture.isNull())
        setIconSize(picture.deviceIndependentSize().toSize());
}

void CButtonST::setIconResource(int iconId, QSize size)
{
    iconId_ = iconId;
    bitmapId_ = 0;
    setIcon(gui::icon(iconId));
    setIconSize(size);
}

}  // namespace kestrova::gui
