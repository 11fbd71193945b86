#pragma once

#include <QLabel>
#include <QString>

class QCheckBox;
class QWidget;

namespace kestrova::gui {

// A check box with its number and role.
QCheckBox* numberedCheckBox(const QString& text, int id, const QString& role, QWidget* parent);

// A static text of a page layout; it wraps rather than widen the page.
QLabel* pageText(const QString& text, QWidget* parent);

}  // namespace kestrova::gui
