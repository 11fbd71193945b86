#pragma once

#include "repository/Reporter.h"

#include <QString>

class QWidget;

namespace kestrova::app {

// The buttons of a message box and the answers it gives.
enum class DialogButtons { Ok, YesNo, YesNoCancel };
enum class DialogAnswer { Ok, Yes, No, Cancel };

struct DialogMessage {
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::Information;
    DialogButtons buttons = DialogButtons::Ok;
};

// How the program asks questions and shows messages: a message box with a text, a caption and
// an icon (stop icon for errors, exclamation for warnings, question mark for questions). The
// window shows real message boxes; tests answer by script.
class UserDialogs {
public:
    static constexpr const char* DefaultCaption = "Kestrova";

    virtual ~UserDialogs() = default;

    // Shows the box and returns the user's answer (Ok for a box with the OK button alone).
    virtual DialogAnswer show(const DialogMessage& message) = 0;

    void message(const QString& text, const QString& caption, MessageIcon icon);
    void information(const QString& text, const QString& caption = DefaultCaption);
    void warning(const QString& text, const QString& caption = DefaultCaption);
    void error(const QString& text, const QString& caption = DefaultCaption);
    // Yes or No.
    DialogAnswer askYesNo(const QString& text, const QString& caption = DefaultCaption,
                          MessageIcon icon = MessageIcon::Question);
    // Yes, No or Cancel.
    DialogAnswer askYesNoCancel(const QString& text, const QString& caption = DefaultCaption,
                                MessageIcon icon = MessageIcon::Question);
};

// Real message boxes, modal to the given window.
class MessageBoxDialogs : public UserDialogs {
public:
    explicit MessageBoxDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParentWindow(QWidget* parent) { parent_ = parent; }

    DialogAnswer show(const DialogMessage& message) override;

private:
    QWidget* parent_;
};

// What a box with these buttons answers when it is closed without a choice (Escape, close box):
// Ok, No, Cancel.
DialogAnswer escapeAnswer(DialogButtons buttons);

// Shows the core's reports (Reporter) as message boxes.
class DialogReporter : public Reporter {
public:
    explicit DialogReporter(UserDialogs& dialogs) : dialogs_(dialogs) {}
    void report(const Report& report) override;

private:
    UserDialogs& dialogs_;
};

}  // namespace kestrova::app
