#pragma once

#include <QAbstractSlider>

class QToolButton;

namespace kestrova::gui {

// A spin control without a text of its own: an up arrow and a down arrow over a position in a
// range. It sits beside an edit that shows the position; the owner copies the position into the
// edit on valueChanged. The up arrow (and the Up key, and the wheel turned away) adds one step,
// the down arrow takes one away; holding an arrow repeats.
class SpinArrows : public QAbstractSlider {
    Q_OBJECT

public:
    explicit SpinArrows(QWidget* parent = nullptr);

    QToolButton* upArrow() const { return up_; }
    QToolButton* downArrow() const { return down_; }

    QSize sizeHint() const override;

private:
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
};

}  // namespace kestrova::gui
