/*
 * Builds the Tray Icon page, where one value, minutes, holds the choice: 0 for Always,
 * NeverLockInTray for Never, any other value for the delay. fillControls derives the two flags
 * from it, the box handlers keep the flags, boxes and minutes in step, and readControls rebuilds
 * minutes from the controls.
 */
#include "settings/gui/COptionsTrayIcon.h"

#include "settings/RegistryInit.h"
#include "settings/gui/PageControls.h"
#include "settings/gui/SpinNumberEdit.h"
#include "controls/SpinArrows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrova::gui {

COptionsTrayIcon::COptionsTrayIcon(QWidget* parent)
    : CTreePropPage(TemplateId, QStringLiteral("Tray Icon"), Icon, parent)
{
    setObjectName(QStringLiteral("trayIconPage"));
    auto* group = new QGroupBox(QStringLiteral("Tray Icon behaviour"), this);
    always_ = numberedCheckBox(QStringLiteral("Always"), 1123, QStringLiteral("lockAlways"), group);
    never_ = numberedCheckBox(QStringLiteral("Never"), 1124, QStringLiteral("lockNever"), group);
    minutesField_ = new SpinNumberEdit(1066, 1067, QStringLiteral("lockMinutes"), SpinMinimum, SpinMaximum, group);

    auto* afterRow = new QHBoxLayout;
    afterRow->addWidget(pageText(QStringLiteral("After:"), group));
    afterRow->addWidget(minutesField_);
    afterRow->addWidget(pageText(QStringLiteral("minutes"), group));
    afterRow->addStretch(1);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(pageText(QStringLiteral("Lock when minimized on tray bar:"), group));
    groupLayout->addWidget(always_);
    groupLayout->addWidget(never_);
    groupLayout->addLayout(afterRow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    layout->addStretch(1);

    // Both boxes share one handler; the arguments tell it which flag and encoding belong to this
    // box and which box is the other.
    connect(always_, &QCheckBox::clicked, this,
            [this] { onBoxClicked(always, always_, 0, never, never_); });
    connect(never_, &QCheckBox::clicked, this,
            [this] { onBoxClicked(never, never_, RegistryInit::NeverLockInTray, always, always_); });
    connect(minutesField_, &SpinNumberEdit::moved, this, [this](int position) { minutes = position; });
}

void COptionsTrayIcon::fillControls()
{
    // With minutes 0, Always is checked and Never disabled; with minutes 30, neither is checked
    // and the edit shows 30.
    always = minutes == 0;
    never = minutes == RegistryInit::NeverLockInTray;
    always_->setChecked(always);
    never_->setChecked(never);
    always_->setEnabled(!never);
    never_->setEnabled(!always);
    // Under Always and Never the minutes are not used; the edit offers one minute.
    minutesField_->display(always || never ? 1 : minutes);
    minutesField_->setEnabled(!always && !never);
}

void COptionsTrayIcon::readControls()
{
    minutes = minutesField_->typedValue();
    if (always_->isChecked())
        minutes = 0;
    // Never is tested last, so it wins if both boxes were checked.
    if (never_->isChecked())
        minutes = RegistryInit::NeverLockInTray;
}

void COptionsTrayIcon::onBoxClicked(bool& flag, QCheckBox* box, std::int32_t encoding, bool& otherFlag,
                                    QCheckBox* other)
{
    // The stored flag, not the box's clicked state, decides the toggle, and the box is then set to
    // match.
    flag = !flag;
    box->setChecked(flag);
    // Unchecking returns to the spin's current value: with the spin at 15, turning Always on gives
    // 0 and turning it off again gives 15.
    minutes = flag ? encoding : minutesField_->spin()->value();
    minutesField_->setEnabled(!flag);
    otherFlag = false;
    other->setChecked(false);
    other->setEnabled(!flag);
}

}  // namespace kestrova::gui
