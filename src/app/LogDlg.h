#pragma once

#include "app/UserDialogs.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace kestrova {
class EventLog;
}

namespace kestrova::app {

// The log viewer (dialog 136): the whole event log of the open repository, its file path, and
// "Erase", which deletes the log file after a question.
class LogDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int DialogId = 136;

    // Over the process-wide event log.
    explicit LogDlg(UserDialogs& dialogs, QWidget* parent = nullptr);
    LogDlg(UserDialogs& dialogs, EventLog& log, QWidget* parent = nullptr);

    // Shows the log as it is now, caret at the end.
    void reload();

private:
    void onErase();

    UserDialogs& dialogs_;
    EventLog& log_;
    QPlainTextEdit* text_ = nullptr;
    QLineEdit* path_ = nullptr;
};

}  // namespace kestrova::app
