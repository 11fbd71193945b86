#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;

namespace kestrova::gui {

class SpinArrows;

// A numbered edit for a whole number with a numbered spin control beside it. Moving the spin
// control writes its position into the edit and reports it; the edit takes digits only, few
// enough for a 32-bit value.
class SpinNumberEdit : public QWidget {
    Q_OBJECT

public:
    static constexpr int MaxDigits = 9;

    SpinNumberEdit(int editId, int spinId, const QString& role, int minimum, int maximum, QWidget* parent);

    QLineEdit* edit() const { return edit_; }
    SpinArrows* spin() const { return spin_; }

    // The edit shows `value` and the spin control stands at it (at the nearest end of its range
    // when outside), without a report of a move.
    void display(int value);
    // The decimal value of the edit's text; 0 when it holds no number.
    int typedValue() const;

signals:
    // The user moved the spin control to `position`; the edit already shows it.
    void moved(int position);

private:
    QLineEdit* edit_ = nullptr;
    SpinArrows* spin_ = nullptr;
};

}  // namespace kestrova::gui
