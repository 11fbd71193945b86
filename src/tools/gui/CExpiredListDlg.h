#pragma once

#include "repository/WallClock.h"
#include "tools/ExpiredList.h"
#include "tools/gui/ApplicationListDialog.h"

#include <QSize>

#include <ctime>
#include <vector>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace kestrova {
class PasswordMap;
class Reporter;
}  // namespace kestrova

namespace kestrova::gui {

// The expired-passwords list (dialog 197), opened modally by the main window. It lists the
// applications of the repository whose expiration lies before now, earliest first, in 1139: name
// (with icon 12 of the icon strip), expiration, user name and password, the passwords hidden while
// "Hide Passwords" (1140) is checked, as it is on opening; 1166 counts the rows. "View" (1165)
// lists those expired before the day picked in 1133 at the time of day the dialog opened.
// Selecting a row shows that application in the main window. "Cancel" (1) closes the dialog.
class CExpiredListDlg : public ApplicationListDialog {
    Q_OBJECT

public:
    static constexpr int DialogId = 197;
    static constexpr int WindowIcon = 211;
    static constexpr int RowIcon = 12;
    static constexpr QSize TemplateSize{600, 360};
    // What a password cell shows while the passwords are hidden.
    static constexpr const char* HiddenPassword = "*********";
    static constexpr const char* ImageListError = "Cannot initialize Image List: Not enough memory!";

    // Lists what has expired at `clock()`, read once: that moment is when the dialog opened.
    CExpiredListDlg(const PasswordMap& repository, ApplicationListHost& host, Reporter& reporter,
                    WallClock clock = systemTime, QWidget* parent = nullptr);

    // Without the icon strip the dialog cannot show its rows: it reports ImageListError and
    // returns Rejected without showing itself.
    int exec() override;

    const std::vector<ExpiredItem>& items() const { return items_; }

protected:
    void placeControls(QSize clientSize) override;

private:
    void listExpiredBefore(std::time_t reference);
    void showPasswords();
    void onView();

    const PasswordMap& repository_;
    Reporter& reporter_;
    const std::time_t openedAt_;
    const bool hasRowIcons_;
    std::vector<ExpiredItem> items_;

    QDateEdit* date_ = nullptr;
    QPushButton* view_ = nullptr;
    QCheckBox* hidePasswords_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace kestrova::gui
