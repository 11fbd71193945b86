#pragma once

#include "controls/ColoredControl.h"

#include <QLabel>

namespace kestrova::gui {

using ColoredLabel = ColoredControl<QLabel, QPalette::Window, QPalette::WindowText>;

// Label with settable background and text colours (the form's labels, the expiry warning).
class CColorStatic : public ColoredLabel {
    Q_OBJECT

public:
    explicit CColorStatic(QWidget* parent = nullptr) : ColoredLabel(parent) {}
    explicit CColorStatic(const QString& text, QWidget* parent = nullptr) : ColoredLabel(text, parent) {}
};

}  // namespace kestrova::gui
