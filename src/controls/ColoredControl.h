#pragma once

#include "controls/WindowsColor.h"

#include <QColor>
#include <QPalette>

namespace kestrova::gui {

// Background and text colour of a control, as the colour edits and statics of the dialogs set
// them (as QColor or as a Windows colour value 0x00BBGGRR). The colours hold in every state of
// the control, read-only and disabled included. `Base` is the widget class; the two roles are
// where that widget paints its background and its text.
template <class Base, QPalette::ColorRole BackgroundRole, QPalette::ColorRole TextRole>
class ColoredControl : public Base {
public:
    using Base::Base;

    void setBackgroundColor(const QColor& color)
    {
        setRoleColor(BackgroundRole, color);
        // Statics paint no background of their own unless asked to.
        this->setAutoFillBackground(true);
    }
    void setBackgroundColor(WindowsColor color) { setBackgroundColor(colorFromWindows(color)); }

    void setTextColor(const QColor& color) { setRoleColor(TextRole, color); }
    void setTextColor(WindowsColor color) { setTextColor(colorFromWindows(color)); }

    QColor backgroundColor() const { return this->palette().color(BackgroundRole); }
    QColor textColor() const { return this->palette().color(TextRole); }

private:
    void setRoleColor(QPalette::ColorRole role, const QColor& color)
    {
        QPalette palette = this->palette();
        palette.setColor(QPalette::All, role, color);
        this->setPalette(palette);
    }
};

}  // namespace kestrova::gui
