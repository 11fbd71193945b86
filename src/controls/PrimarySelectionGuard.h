#pragma once

#include <QObject>

class QLineEdit;

namespace kestrova::gui {

// Keeps the text selected in an edit that shows a password out of the primary selection. A line
// edit showing its text hands every selection to the primary selection (mouse release, double
// click, shift-moves), where any program could read it. The guard gives that selection up at
// once, in the same turn of the event loop, so no request of another program is answered with it.
class PrimarySelectionGuard : public QObject {
    Q_OBJECT

public:
    // Guards `edit`; the guard belongs to the edit.
    static void guard(QLineEdit* edit);

private:
    explicit PrimarySelectionGuard(QLineEdit* edit);
    void onSelectionChanged();

    QLineEdit* edit_;
};

}  // namespace kestrova::gui
