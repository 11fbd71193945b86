/*
 * Builds the Auto Backup page and moves its three values, backupOn, count and folder, between
 * these fields and the controls. fillControls derives backupOn from count and shows the values.
 * readControls stores count as 0 when the box is unchecked, or otherwise as the typed number
 * capped at MaximumCount, and stores the folder text. Clicking the box toggles backupOn and
 * enables or disables the count edit, folder edit and Browse together.
 */
#include "settings/gui/COptionsBackups.h"

#include "controls/ControlId.h"
#include "controls/StoredText.h"
#include "settings/gui/OptionsHost.h"
#include "settings/gui/PageControls.h"
#include "settings/gui/SpinNumberEdit.h"
#include "settings/gui/TranslatedText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova::gui {

COptionsBackups::COptionsBackups(OptionsHost& host, QWidget* parent)
    : CTreePropPage(TemplateId, QStringLiteral("Auto Backup"), Icon, parent), host_(host)
{
    setObjectName(QStringLiteral("backupsPage"));
    backup_ = numberedCheckBox(QStringLiteral("Make a Backup whenever save"), 1132, QStringLiteral("backupOn"), this);
    countField_ = new SpinNumberEdit(1130, 1131, QStringLiteral("backupCount"), SpinMinimum, MaximumCount, this);
    folder_ = new QLineEdit(this);
    setControlId(folder_, 1089, QStringLiteral("backupFolder"));
    browse_ = numberedButton(QStringLiteral("Browse"), 1085, QStringLiteral("browse"), this);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Max number of Backup copies"), this));
    countRow->addWidget(countField_);
    countRow->addStretch(1);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(backup_);
    layout->addLayout(countRow);
    layout->addSpacing(6);
    layout->addWidget(pageText(QStringLiteral("Backup Directory"), this));
    layout->addLayout(folderRow);
    layout->addStretch(1);

    connect(backup_, &QCheckBox::clicked, this, &COptionsBackups::onBackupClicked);
    connect(browse_, &QPushButton::clicked, this, &COptionsBackups::onBrowse);
}

void COptionsBackups::fillControls()
{
    // A stored 0 means off; any other count, including a negative one, means on.
    backupOn = count != 0;
    backup_->setChecked(backupOn);
    // With backups off the count edit offers one copy.
    countField_->display(backupOn ? count : 1);
    folder_->setText(fromStoredText(folder));
    enableBackupControls(backupOn);
}

void COptionsBackups::readControls()
{
    // Only the upper bound is enforced here. A typed 120 gives 99 when the box is checked, and 0
    // when it is not.
    count = backup_->isChecked() ? std::min(countField_->typedValue(), MaximumCount) : 0;
    folder = toStoredText(folder_->text());
}

void COptionsBackups::onBackupClicked()
{
    // The flag is toggled and the box is set to match it, so the two stay in step.
    backupOn = !backupOn;
    backup_->setChecked(backupOn);
    enableBackupControls(backupOn);
    if (backupOn) {
        // These take the edit values at once without the cap; readControls applies the cap later.
        count = countField_->typedValue();
        folder = toStoredText(folder_->text());
    }
}

// A cancelled chooser leaves the folder as it was.
void COptionsBackups::onBrowse()
{
    // The current edit text is the starting folder. The choice fills only the edit; folder itself
    // changes in readControls.
    if (const auto chosen = host_.chooseFolder(translated("Please choose a folder."), toStoredText(folder_->text()), window()))
        folder_->setText(fromStoredText(*chosen));
}

void COptionsBackups::enableBackupControls(bool on)
{
    // The check box itself stays enabled, so backups can be turned back on.
    countField_->setEnabled(on);
    folder_->setEnabled(on);
    browse_->setEnabled(on);
}

}  // namespace kestrova::gui
