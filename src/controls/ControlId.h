#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

class QPushButton;

namespace kestrova::gui {

// Every numbered control (and menu command) carries its number as the dynamic property
// "controlId", so the code and the tests address controls by the numbers of the dialogs.
inline constexpr char ControlIdProperty[] = "controlId";

// Gives `object` its number and, when `role` is not empty, the object name that says its role.
// A control without a caption of its own (an edit, a list, a picture button) gets the role in
// words as its accessible name.
void setControlId(QObject* object, int id, const QString& role = {});

// A role as words for a screen reader: "extraPassword" -> "Extra password", "lockButton" ->
// "Lock", "url" -> "URL".
QString readableRole(const QString& role);

// The number of `object`, 0 when it has none.
int controlId(const QObject* object);

// The first object below `parent` (children, grandchildren, ...) with number `id`; null if none.
QObject* findControl(const QObject* parent, int id);

// A push button with a number; it never becomes the default button on its own (dialogs choose
// their default button themselves).
QPushButton* numberedButton(const QString& text, int id, const QString& role, QWidget* parent);

template <class Control>
Control* findControl(const QObject* parent, int id)
{
    return qobject_cast<Control*>(findControl(parent, id));
}

}  // namespace kestrova::gui
