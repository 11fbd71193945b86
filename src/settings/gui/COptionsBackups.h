#pragma once

#include "controls/CTreePropSheet.h"

#include <cstdint>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kestrova::gui {

class OptionsHost;
class SpinNumberEdit;

// The "Auto Backup" page (190): "Make a Backup whenever save" (1132), the number of copies kept
// (edit 1130 with its spin control 1131, 1..99) and the backup folder (edit 1089, chosen with
// "Browse" 1085). The count is 0 while the box is unchecked and at most 99.
class COptionsBackups : public CTreePropPage {
    Q_OBJECT

public:
    static constexpr int TemplateId = 190;
    static constexpr int Icon = 26;
    static constexpr int SpinMinimum = 1;
    static constexpr int MaximumCount = 99;

    explicit COptionsBackups(OptionsHost& host, QWidget* parent = nullptr);

    bool backupOn = false;
    std::int32_t count = 0;
    std::string folder;

protected:
    void fillControls() override;
    void readControls() override;

private:
    void onBackupClicked();
    void onBrowse();
    void enableBackupControls(bool on);

    OptionsHost& host_;
    QCheckBox* backup_ = nullptr;
    SpinNumberEdit* countField_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* browse_ = nullptr;
};

}  // namespace kestrova::gui
