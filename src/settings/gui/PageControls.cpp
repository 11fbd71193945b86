/*
 * Helpers that make the controls the option pages share, each created with the given parent.
 */
#include "settings/gui/PageControls.h"

#include "controls/ControlId.h"

#include <QCheckBox>
#include <QLabel>

namespace kestrova::gui {

QCheckBox* numberedCheckBox(const QString& text, int id, const QString& role, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    setControlId(box, id, role);
    return box;
}

QLabel* pageText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Long texts wrap instead of widening the page.
    label->setWordWrap(true);
    return label;
}

}  // namespace kestrova::gui
