#pragma once

#include <QDialog>

class QListWidget;

namespace kestrova::gui {

// "Choose an icon" (dialog 180), opened modally by the repository editor: the 60 icons of the icon
// strip in list 1110, labelled "1" to "60" (item k shows strip icon k - 1). OK (1) takes the
// selected item's number and closes, and does nothing while no item is selected; Cancel (2)
// closes without a choice.
class CIconChooserDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int DialogId = 180;

    explicit CIconChooserDlg(QWidget* parent = nullptr);

    // The chosen icon, 1 to 60 (a position in the strip plus one); 0 before a choice.
    int chosenIcon() const { return chosenIcon_; }

    void accept() override;

private:
    QListWidget* icons_ = nullptr;
    int chosenIcon_ = 0;
};

}  // namespace kestrova::gui
