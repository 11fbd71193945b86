#pragma once

#include <QColor>
#include <QtGlobal>

namespace kestrova::gui {

// A colour written as the Windows interfaces write it: 0x00BBGGRR (red in the lowest byte).
// The dialogs give their colours this way, e.g. 0xEBD2A9 is red 0xA9, green 0xD2, blue 0xEB.
struct WindowsColor {
    quint32 value = 0;
    explicit constexpr WindowsColor(quint32 bgr) : value(bgr) {}
};

inline QColor colorFromWindows(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

inline QColor colorFromWindows(WindowsColor color) { return colorFromWindows(color.value); }

inline quint32 windowsColorValue(const QColor& color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

}  // namespace kestrova::gui
