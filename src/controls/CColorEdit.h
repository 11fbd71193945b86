#pragma once

#include "controls/ColoredControl.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace kestrova::gui {

using ColoredLineEdit = ColoredControl<QLineEdit, QPalette::Base, QPalette::Text>;
using ColoredPlainTextEdit = ColoredControl<QPlainTextEdit, QPalette::Base, QPalette::Text>;

// Single-line edit with settable background and text colours (the entry form's fields, the path
// and status lines).
class CColorEdit : public ColoredLineEdit {
    Q_OBJECT

public:
    explicit CColorEdit(QWidget* parent = nullptr) : ColoredLineEdit(parent) {}
};

// The multi-line form of CColorEdit (the entry form's note).
class CColorMultiLineEdit : public ColoredPlainTextEdit {
    Q_OBJECT

public:
    explicit CColorMultiLineEdit(QWidget* parent = nullptr) : ColoredPlainTextEdit(parent) {}
};

}  // namespace kestrova::gui
