/*
 * Builds the Security page. Five plain check boxes each write their own field as soon as they are
 * clicked. The inactivity box and its seconds edit together keep one value, seconds, where 0 means
 * off. fillControls puts the fields into the controls, and readControls takes them back and clamps
 * the delay, so the fields always hold the page's current state for the sheet.
 */
#include "settings/gui/COptionsSecurity.h"

#include "settings/gui/PageControls.h"
#include "settings/gui/SpinNumberEdit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova::gui {

COptionsSecurity::COptionsSecurity(QWidget* parent)
    : CTreePropPage(TemplateId, QStringLiteral("Security"), Icon, parent)
{
    setObjectName(QStringLiteral("securityPage"));
    emptyClipboard_ = numberedCheckBox(QStringLiteral("Empty Clipboard on Lock/Exit"), 1069,
                                       QStringLiteral("emptyClipboard"), this);
    clipboardProtection_ = numberedCheckBox(QStringLiteral("Protection Against Clipboard Monitors"), 1070,
                                            QStringLiteral("clipboardProtection"), this);
    hideUsernames_ = numberedCheckBox(QStringLiteral("Hide Usernames in Read Only Mode"), 1071,
                                      QStringLiteral("hideUsernames"), this);
    hideOnEditMode_ = numberedCheckBox(QStringLiteral("Hide Usernames and Passwords in Edit Mode"), 1072,
                                       QStringLiteral("hideOnEditMode"), this);
    inactivityLock_ = numberedCheckBox(QStringLiteral("Lock for Inactivity after"), 1073,
                                       QStringLiteral("inactivityLock"), this);
    // The edit and its spin arrows are bounded to 5..3600, the same range that readControls clamps
    // a typed value into.
    secondsField_ = new SpinNumberEdit(1089, 1167, QStringLiteral("inactivitySeconds"), MinimumSeconds,
                                       MaximumSeconds, this);
    desktopLock_ = numberedCheckBox(QStringLiteral("Lock When The Desktop Locks"), 1074,
                                    QStringLiteral("desktopLock"), this);

    auto* inactivityRow = new QHBoxLayout;
    inactivityRow->addWidget(inactivityLock_);
    inactivityRow->addWidget(secondsField_);
    inactivityRow->addWidget(pageText(QStringLiteral("seconds"), this));
    inactivityRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox* box : {emptyClipboard_, clipboardProtection_, hideUsernames_, hideOnEditMode_})
        layout->addWidget(box);
    layout->addLayout(inactivityRow);
    layout->addWidget(desktopLock_);
    layout->addStretch(1);

    // Pairs each plain box with the field it mirrors; the inactivity box is left out because its
    // state lives in seconds.
    const std::pair<QCheckBox*, bool*> flags[] = {{emptyClipboard_, &emptyClipboard},
                                                  {clipboardProtection_, &clipboardProtection},
                                                  {hideUsernames_, &hideUsernames},
                                                  {hideOnEditMode_, &hideOnEditMode},
                                                  {desktopLock_, &lockOnDesktopLock}};
    for (const auto& [box, flag] : flags)
        connect(box, &QCheckBox::clicked, this, [flag = flag](bool checked) { *flag = checked; });
    connect(inactivityLock_, &QCheckBox::clicked, this, &COptionsSecurity::onInactivityClicked);
    // Moving the spin arrows updates seconds at once, without waiting for readControls.
    connect(secondsField_, &SpinNumberEdit::moved, this, [this](int position) { seconds = position; });
}

void COptionsSecurity::fillControls()
{
    emptyClipboard_->setChecked(emptyClipboard);
    clipboardProtection_->setChecked(clipboardProtection);
    hideUsernames_->setChecked(hideUsernames);
    hideOnEditMode_->setChecked(hideOnEditMode);
    desktopLock_->setChecked(lockOnDesktopLock);
    // Any positive delay means the lock is on, while 0 unchecks the box and greys the edit.
    inactivityLock_->setChecked(seconds > 0);
    secondsField_->setEnabled(seconds > 0);
    secondsField_->display(seconds);
}

void COptionsSecurity::readControls()
{
    emptyClipboard = emptyClipboard_->isChecked();
    clipboardProtection = clipboardProtection_->isChecked();
    hideUsernames = hideUsernames_->isChecked();
    hideOnEditMode = hideOnEditMode_->isChecked();
    lockOnDesktopLock = desktopLock_->isChecked();
    // With the box on, a typed 2 gives 5 and a typed 9000 gives 3600; with the box off the result
    // is 0 whatever was typed.
    seconds = inactivityLock_->isChecked()
                  ? std::clamp(secondsField_->typedValue(), MinimumSeconds, MaximumSeconds)
                  : 0;
}

// Turning the lock on starts at the shortest delay.
void COptionsSecurity::onInactivityClicked()
{
    // The click has already toggled the box, so this decides from seconds and then sets the box to
    // match. For example, seconds 20 becomes 0 and the box unchecks, while 0 becomes 5 rather than
    // the earlier 20.
    seconds = seconds <= 0 ? MinimumSeconds : 0;
    inactivityLock_->setChecked(seconds > 0);
    secondsField_->setEnabled(seconds > 0);
    secondsField_->display(seconds);
}

}  // namespace kestrova::gui
