/*
 * Numbers controls through a dynamic property, finds them again by number among a parent's
 * descendants, and gives a control with no caption of its own a screen-reader name made from its
 * camel-case role.
 */
#include "controls/ControlId.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

namespace kestrova::gui {

// A new word starts at each upper-case letter after the first character and is lowered, so
// "lockButton" becomes "Lock button", then "Lock" once the trailing word is chopped.
QString readableRole(const QString& role)
{
    QString words;
    for (const QChar c : role) {
        if (c.isUpper() && !words.isEmpty())
            words += u' ';
        words += words.isEmpty() ? c.toUpper() : c.toLower();
    }
    if (words.endsWith(QStringLiteral(" button")))
        words.chop(7);
    // Capitalised "Url" covers a role that begins with it and " url" one where it follows another
    // word, e.g. "homeUrl" -> "Home url" -> "Home URL".
    words.replace(QStringLiteral("Url"), QStringLiteral("URL")).replace(QStringLiteral(" url"), QStringLiteral(" URL"));
    return words;
}

void setControlId(QObject* object, int id, const QString& role)
{
    object->setProperty(ControlIdProperty, id);
    // The number is stored even without a role; only the name and accessible name need one.
    if (role.isEmpty())
        return;
    object->setObjectName(role);
    // What a screen reader announces: a button or label says its own caption; any other control
    // (an edit, a list, a button with only a picture) says its role.
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->accessibleName().isEmpty() || qobject_cast<QLabel*>(widget))
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty())
        return;
    widget->setAccessibleName(readableRole(role));
}

int controlId(const QObject* object)
{
    const QVariant id = object->property(ControlIdProperty);
    // An object without the property reads as 0.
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
    // In a dialog an auto-default button becomes the default while it has focus and would take
    // Return as its own click.
    button->setAutoDefault(false);
    return button;
}

}  // namespace kestrova::gui
