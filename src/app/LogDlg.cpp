/*
 * Shows the event log in a read-only dialog, with its file path above and Erase and Cancel buttons
 * below. The text is loaded when the dialog is built and again by reload(). Erase asks the user
 * first, then deletes through the log and updates the view according to the result.
 */
#include "app/LogDlg.h"

#include "controls/ControlId.h"
#include "controls/Resources.h"
#include "controls/StoredText.h"
#include "repository/EventLog.h"
#include "settings/gui/TranslatedText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace kestrova::app {
namespace {

}  // namespace

// Delegates to the full constructor, passing the process-wide log.
LogDlg::LogDlg(UserDialogs& dialogs, QWidget* parent) : LogDlg(dialogs, EventLog::instance(), parent) {}

LogDlg::LogDlg(UserDialogs& dialogs, EventLog& log, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), log_(log)
{
    gui::setControlId(this, DialogId, QStringLiteral("LogDlg"));
    setWindowTitle(gui::translated("Kestrova Log"));
    // Icon 138 is the same picture that main_picture::LockedIcon names.
    setWindowIcon(gui::icon(138));

    // The layouts make the edits and the buttons follow the dialog's size.
    auto* layout = new QVBoxLayout(this);
    path_ = new QLineEdit(this);
    gui::setControlId(path_, 1084, QStringLiteral("logPath"));
    path_->setReadOnly(true);
    layout->addWidget(path_);

    text_ = new QPlainTextEdit(this);
    gui::setControlId(text_, 1159, QStringLiteral("logText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(text_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* erase = gui::numberedButton(QStringLiteral("Erase"), 1022, QStringLiteral("erase"), this);
    buttons->addWidget(erase);
    auto* cancel = gui::numberedButton(QStringLiteral("&Cancel"), 2, QStringLiteral("cancel"), this);
    cancel->setDefault(true);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(erase, &QPushButton::clicked, this, &LogDlg::onErase);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(640, 420);
    reload();
}

void LogDlg::reload()
{
    // Windows line ends are turned into single newlines before display, so the view shows no stray
    // carriage returns.
    QString text = gui::fromStoredText(log_.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_->setPlainText(text);
    path_->setText(gui::fromStoredText(log_.filePath()));
    // The caret is moved to the end so the newest entries are in view.
    text_->moveCursor(QTextCursor::End);
    text_->ensureCursorVisible();
}

void LogDlg::onErase()
{
    // Any answer other than Yes leaves the log untouched.
    if (dialogs_.askYesNo(gui::translated("Do you want erase log file?"), gui::translated("Kestrova")) != DialogAnswer::Yes)
        return;
    // On success only the text is cleared; the path edit keeps showing the file's path.
    if (log_.erase())
        text_->clear();
    else
        reload();  // the file could not be deleted: show what is still there
}

}  // namespace kestrova::app
