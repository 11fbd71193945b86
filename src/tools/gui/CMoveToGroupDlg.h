#pragma once

#include <QDialog>
#include <QString>

#include <string>

class QCheckBox;
class QLineEdit;

namespace kestrova::gui {

// "Move To Group" (dialog 181), opened modally by the repository editor for the selected tree
// item: the name of the group to move it to (1112), or "Move To Root" (1061), which disables the
// name while it is checked. OK (1) gives the target; Cancel (2) leaves everything as it was.
class CMoveToGroupDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int DialogId = 181;

    // `itemName`: the stored name of the item to move, shown in the caption.
    explicit CMoveToGroupDlg(const std::string& itemName, QWidget* parent = nullptr);

    // After OK: the group name typed, or the root marker when "Move To Root" was checked.
    const QString& targetGroup() const { return targetGroup_; }

    void accept() override;

private:
    QLineEdit* groupName_ = nullptr;
    QCheckBox* toRoot_ = nullptr;
    QString targetGroup_;
};

}  // namespace kestrova::gui
