/*
 * Builds the expired-passwords dialog and fills it from the repository. listExpiredBefore reads
 * the expired items for a moment, adds one row for each and then calls showPasswords.
 * showPasswords fills the password column from items_ by row number, so items_ and the rows must
 * stay in the same order. The opening moment is read once in the constructor. It serves both the
 * first listing and the time of day for dates picked later.
 */
#include "tools/gui/CExpiredListDlg.h"

#include "controls/ControlId.h"
#include "controls/Resources.h"
#include "controls/StoredText.h"
#include "repository/Reporter.h"
#include "settings/gui/TranslatedText.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace kestrova::gui {
namespace {

// Column numbers in the order setColumns creates the columns.
enum Column { NameColumn, ExpirationColumn, UsernameColumn, PasswordColumn };

QDateTime localDateTime(std::time_t time)
{
    // Qt reads the seconds in local time, so date() and time() of the result are local.
    return QDateTime::fromSecsSinceEpoch(qint64(time));
}

}  // namespace

// hasRowIcons_ is fixed here: an empty strip icon size counts as no icon strip, and exec then
// refuses to open.
CExpiredListDlg::CExpiredListDlg(const PasswordMap& repository, ApplicationListHost& host, Reporter& reporter,
                                 WallClock clock, QWidget* parent)
    : ApplicationListDialog(host, parent),
      repository_(repository),
      reporter_(reporter),
      openedAt_(clock()),
      hasRowIcons_(!iconStripIconSize().isEmpty())
{
    setControlId(this, DialogId, QStringLiteral("expiredListDialog"));
    setWindowTitle(QStringLiteral("Expired Passwords List"));
    setWindowIcon(icon(WindowIcon));

    auto* dateCaption = new QLabel(QStringLiteral("Expire Data"), this);
    dateCaption->setObjectName(QStringLiteral("expireDateCaption"));
    dateCaption->setGeometry(11, 15, 70, 16);
    // The picker starts on the day the dialog opened.
    date_ = new QDateEdit(localDateTime(openedAt_).date(), this);
    setControlId(date_, 1133, QStringLiteral("expireDate"));
    date_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    date_->setCalendarPopup(true);
    date_->setGeometry(85, 11, 120, 24);
    view_ = numberedButton(QStringLiteral("View"), 1165, QStringLiteral("view"), this);

    hidePasswords_ = new QCheckBox(QStringLiteral("Hide Passwords"), this);
    setControlId(hidePasswords_, 1140, QStringLiteral("hidePasswords"));
    hidePasswords_->setGeometry(220, 14, 150, 18);
    // Checked before the first listing at the end of the constructor, so passwords are hidden from
    // the start.
    hidePasswords_->setChecked(true);

    setControlId(list(), 1139, QStringLiteral("expiredList"));
    if (hasRowIcons_)
        list()->setIconSize(iconStripIconSize());
    list()->setColumns({{translated("Application"), 130},
                        {translated("Expiration"), 127},
                        {translated("Username"), 170},
                        {translated("Password"), 150}});

    // Replaced by resultsText when the first listing runs at the end of the constructor.
    count_ = new QLabel(QStringLiteral("Results: 0"), this);
    setControlId(count_, 1166, QStringLiteral("resultCount"));

    cancel_ = numberedButton(QStringLiteral("Cancel"), 1, QStringLiteral("cancel"), this);
    // Enter closes the dialog rather than refreshing the list.
    cancel_->setDefault(true);

    connect(view_, &QPushButton::clicked, this, &CExpiredListDlg::onView);
    connect(hidePasswords_, &QCheckBox::toggled, this, &CExpiredListDlg::showPasswords);
    // Cancel accepts rather than rejects, so exec returns Accepted when the user closes the dialog
    // with it.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::accept);

    setKeyboardOrder({date_, view_, hidePasswords_, list(), cancel_});
    resize(TemplateSize);
    // resizeEvent leaves the controls alone until the list is at least WideListWidth wide, so the
    // first layout is set here directly.
    placeControls(TemplateSize);
    listExpiredBefore(openedAt_);
}

int CExpiredListDlg::exec()
{
    if (!hasRowIcons_) {
        reporter_.report({ImageListError, "Kestrova", MessageIcon::Error});
        return Rejected;
    }
    return QDialog::exec();
}

void CExpiredListDlg::placeControls(QSize clientSize)
{
    const int width = clientSize.width();
    const int height = clientSize.height();
    // Sizes stay at zero or more in windows smaller than the fixed margins; at 360 pixels high the
    // list is 277 tall.
    list()->setGeometry(11, 41, width - 22, std::max(0, height - 83));
    count_->setGeometry(11, height - 25, 250, 16);
    view_->setGeometry(width - 163, 10, 75, 25);
    cancel_->setGeometry(width - 85, 10, 75, 25);
}

void CExpiredListDlg::listExpiredBefore(std::time_t reference)
{
    // items_ is replaced before the rows are cleared and rebuilt from it, keeping the two in step.
    items_ = expiredApplications(repository_, reference);
    list()->clear();
    for (const ExpiredItem& item : items_) {
        QTreeWidgetItem* row = list()->addApplication(item.name);
        if (hasRowIcons_)
            row->setIcon(NameColumn, iconStripIcon(RowIcon));
        row->setText(ExpirationColumn, fromStoredText(item.values.expiration));
        row->setText(UsernameColumn, fromStoredText(item.values.username));
    }
    // Expiries are shown whole, day and time.
    list()->widenToContents(ExpirationColumn);
    showPasswords();
    count_->setText(resultsText(list()->topLevelItemCount()));
}

void CExpiredListDlg::showPasswords()
{
    const bool hidden = hidePasswords_->isChecked();
    for (int row = 0; row < list()->topLevelItemCount(); ++row) {
        // Row k is read from items_[k], which holds only while each item added exactly one row.
        const QString shown = hidden ? QString::fromLatin1(HiddenPassword) : fromStoredText(items_[row].values.password);
        list()->topLevelItem(row)->setText(PasswordColumn, shown);
    }
}

// The picked day at the time of day at which the dialog opened.
void CExpiredListDlg::onView()
{
    // Keeping the opening time of day means that picking the opening day again gives the same list
    // as on opening.
    const QDateTime reference(date_->date(), localDateTime(openedAt_).time());
    listExpiredBefore(std::time_t(reference.toSecsSinceEpoch()));
}

}  // namespace kestrova::gui
