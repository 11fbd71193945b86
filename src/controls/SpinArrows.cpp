/*
 * Builds a vertical spin control from two auto-repeating arrow buttons stacked with no margins or
 * spacing, and turns each click into a single-step action of the slider base, which moves the
 * value and emits valueChanged.
 */
#include "controls/SpinArrows.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace kestrova::gui {
namespace {

QToolButton* arrowButton(Qt::ArrowType arrow, const QString& role, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(role);
    // The accessible names are fixed words, while the object names carry the roles.
    button->setAccessibleName(arrow == Qt::UpArrow ? QStringLiteral("Up") : QStringLiteral("Down"));
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // The buttons take no focus, so the keyboard focus stays on the spin control and its arrow
    // keys.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return button;
}

}  // namespace

SpinArrows::SpinArrows(QWidget* parent) : QAbstractSlider(parent)
{
    setOrientation(Qt::Vertical);
    setFocusPolicy(Qt::WheelFocus);

    up_ = arrowButton(Qt::UpArrow, QStringLiteral("up"), this);
    down_ = arrowButton(Qt::DownArrow, QStringLiteral("down"), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);

    // triggerAction applies singleStep within the range, as a slider would.
    connect(up_, &QToolButton::clicked, this, [this] { triggerAction(SliderSingleStepAdd); });
    connect(down_, &QToolButton::clicked, this, [this] { triggerAction(SliderSingleStepSub); });
}

QSize SpinArrows::sizeHint() const
{
    // The arrows are stacked, so the width is one button's and the heights add.
    return {up_->sizeHint().width(), up_->sizeHint().height() + down_->sizeHint().height()};
}

}  // namespace kestrova::gui
