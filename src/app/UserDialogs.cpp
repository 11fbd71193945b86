/*
 * Routes every message and question through the one virtual show() as a DialogMessage, so a
 * scripted implementation can stand in for real boxes. MessageBoxDialogs turns the icon and the
 * button set into a modal QMessageBox and maps the clicked button back to a DialogAnswer.
 * DialogReporter passes the core's reports on as plain messages, after converting their stored
 * texts.
 */
#include "app/UserDialogs.h"

#include "controls/StoredText.h"

#include <QMessageBox>
#include <QPushButton>

namespace kestrova::app {
namespace {

// The final NoIcon covers a value that matches none of the four enumerators.
QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void UserDialogs::message(const QString& text, const QString& caption, MessageIcon icon)
{
    show({text, caption, icon, DialogButtons::Ok});
}

void UserDialogs::information(const QString& text, const QString& caption)
{
    message(text, caption, MessageIcon::Information);
}

void UserDialogs::warning(const QString& text, const QString& caption)
{
    message(text, caption, MessageIcon::Warning);
}

void UserDialogs::error(const QString& text, const QString& caption)
{
    message(text, caption, MessageIcon::Error);
}

DialogAnswer UserDialogs::askYesNo(const QString& text, const QString& caption, MessageIcon icon)
{
    return show({text, caption, icon, DialogButtons::YesNo});
}

DialogAnswer UserDialogs::askYesNoCancel(const QString& text, const QString& caption, MessageIcon icon)
{
    return show({text, caption, icon, DialogButtons::YesNoCancel});
}

// The return after the switch covers a value outside the three enumerators.
DialogAnswer escapeAnswer(DialogButtons buttons)
{
    switch (buttons) {
    case DialogButtons::Ok: return DialogAnswer::Ok;
    case DialogButtons::YesNo: return DialogAnswer::No;
    case DialogButtons::YesNoCancel: return DialogAnswer::Cancel;
    }
    return DialogAnswer::Cancel;
}

DialogAnswer MessageBoxDialogs::show(const DialogMessage& message)
{
    // The box is local and runs modally in exec(), centred on parent_ when one is set. NoButton
    // leaves the button set to the switch below.
    QMessageBox box(boxIcon(message.icon), message.caption, message.text, QMessageBox::NoButton, parent_);
    switch (message.buttons) {
    case DialogButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case DialogButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case DialogButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    // exec() returns the standard button that was clicked. Any other result falls back to the
    // answer a box with these buttons gives when it is closed without a choice.
    switch (box.exec()) {
    case QMessageBox::Ok: return DialogAnswer::Ok;
    case QMessageBox::Yes: return DialogAnswer::Yes;
    case QMessageBox::No: return DialogAnswer::No;
    case QMessageBox::Cancel: return DialogAnswer::Cancel;
    default: return escapeAnswer(message.buttons);
    }
}

void DialogReporter::report(const Report& report)
{
    dialogs_.message(gui::fromStoredText(report.text), gui::fromStoredText(report.caption), report.icon);
}

}  // namespace kestrova::app
