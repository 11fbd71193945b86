#pragma once

#include "controls/CTreePropSheet.h"

#include <cstdint>

class QCheckBox;

namespace kestrova::gui {

class SpinNumberEdit;

// The "Security" page (198): empty the clipboard on lock and exit (1069), protection against
// clipboard monitors (1070), hidden user names in read-only mode (1071), hidden user names and
// passwords in edit mode (1072), and the inactivity lock (1073) after the seconds of edit 1089
// with its spin control 1167, and the lock that follows the desktop's screen lock and suspend (1074).
// While on, the inactivity delay stays within 5..3600 seconds; 0 is off.
class COptionsSecurity : public CTreePropPage {
    Q_OBJECT

public:
    static constexpr int TemplateId = 198;
    static constexpr int Icon = 20;
    static constexpr int MinimumSeconds = 5;
    static constexpr int MaximumSeconds = 3600;

    explicit COptionsSecurity(QWidget* parent = nullptr);

    bool emptyClipboard = true;
    bool clipboardProtection = true;
    bool hideUsernames = false;
    bool hideOnEditMode = false;
    std::int32_t seconds = 20;
    bool lockOnDesktopLock = true;

protected:
    void fillControls() override;
    void readControls() override;

private:
    void onInactivityClicked();

    QCheckBox* emptyClipboard_ = nullptr;
    QCheckBox* clipboardProtection_ = nullptr;
    QCheckBox* hideUsernames_ = nullptr;
    QCheckBox* hideOnEditMode_ = nullptr;
    QCheckBox* inactivityLock_ = nullptr;
    SpinNumberEdit* secondsField_ = nullptr;
    QCheckBox* desktopLock_ = nullptr;
};

}  // namespace kestrova::gui
