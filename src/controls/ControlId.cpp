#include "controls/ControlId.h"

#include <QPushButton>
#include <QVariant>

namespace kestrova::gui {

void setControlId(QObject* object, int id, const QString& role)
{
    object->setProperty(ControlIdProperty, id);
    if (!role.isEmpty())
        object->setObjectName(role);
}

int controlId(const QObject* object)
{
    const QVariant id = object->property(ControlIdProperty);
    return id.isValid() ? id.toInt() : 0;
}

QObject* findControl(const QObject* parent, int id)
{
    for (QObject* child : parent->findChildren<QObject*>()) {
        if (controlId(child) == id)
            return child;
    }
    return nullptr;
}

QPushButton* numberedButton(const QString& text, int id, const QString& role, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    setControlId(button, id, role);
    button->setAutoDefault(false);
    return button;
}

}  // namespace kestrova::gui
