#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace kestrova::gui {

// The program's pictures, by their resource numbers (resources/ICONS.md lists them). Bitmaps and
// icons are numbered separately: bitmap 199 and icon 199 are different pictures.

// Bitmap `id` (button pictures, backgrounds, the icon strip); a null pixmap when there is none.
QPixmap bitmap(int id);
bool hasBitmap(int id);

// Icon `id` (window, tray and editor button icons); a null icon when there is none.
QIcon icon(int id);
bool hasIcon(int id);

// The icon strip: bitmap 147, one row of 60 square icons; an icon number is a position in it.
inline constexpr int IconStripBitmap = 147;
inline constexpr int IconStripCount = 60;

// Icon `index` of the strip (0..59), cut at multiples of the strip width / 60 over its full
// height. A null pixmap for an index outside the strip.
QPixmap iconStripImage(int index);
// The same piece as an icon, for item views; a null icon outside the strip.
QIcon iconStripIcon(int index);
// Size of one strip icon in device-independent pixels (16 x 16); empty when the strip is missing.
QSize iconStripIconSize();

}  // namespace kestrova::gui
