/*
 * Builds a composite field from a digit-only line edit and a spin control placed side by side, and
 * keeps the two at the same number. The constructor connects the spin control to the edit, so a
 * user move rewrites the edit and emits moved. display sets both from code with the spin control's
 * signals blocked, so only user moves reach moved. typedValue reads the edit back.
 */
#include "settings/gui/SpinNumberEdit.h"

#include "controls/ControlId.h"
#include "controls/SpinArrows.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace kestrova::gui {

SpinNumberEdit::SpinNumberEdit(int editId, int spinId, const QString& role, int minimum, int maximum,
                               QWidget* parent)
    : QWidget(parent)
{
    setObjectName(role + QStringLiteral("Field"));
    edit_ = new QLineEdit(this);
    setControlId(edit_, editId, role);
    // The pattern accepts zero to MaxDigits digits, so the edit may be empty and a minus sign
    // cannot be typed.
    edit_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(MaxDigits)), edit_));
    // The width fits seven zeros in the edit's font, which is fewer than MaxDigits digits.
    edit_->setFixedWidth(edit_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));

    spin_ = new SpinArrows(this);
    setControlId(spin_, spinId, role + QStringLiteral("Spin"));
    spin_->setRange(minimum, maximum);
    // Matching the edit's height keeps the arrows level with it in the margin-free row.
    spin_->setFixedHeight(edit_->sizeHint().height());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(spin_);

    connect(spin_, &SpinArrows::valueChanged, this, [this](int position) {
        edit_->setText(QString::number(position));
        emit moved(position);
    });
}

void SpinNumberEdit::display(int value)
{
    // Blocking the spin control's signals keeps setValue from reaching the lambda, so display
    // neither writes the edit twice nor emits moved.
    const QSignalBlocker quiet(spin_);
    spin_->setValue(value);
    edit_->setText(QString::number(value));
}

int SpinNumberEdit::typedValue() const
{
    // toInt gives 0 for an empty text. Nine digits at most keep the value within int.
    return edit_->text().toInt();
}

}  // namespace kestrova::gui
