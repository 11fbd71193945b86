#pragma once

#include "controls/CTreePropSheet.h"

#include <cstdint>

class QCheckBox;

namespace kestrova::gui {

class SpinNumberEdit;

// The "Tray Icon" page (196): when a window minimised to the tray locks. "Always" (1123) locks at
// once, "Never" (1124) never, otherwise after the minutes of edit 1066 with its spin control 1067
// (0..120). The minutes use the encoding of the settings: 0 for Always, NeverLockInTray for
// Never. Each box, while checked, disables the other and the minutes.
class COptionsTrayIcon : public CTreePropPage {
    Q_OBJECT

public:
    static constexpr int TemplateId = 196;
    static constexpr int Icon = 57;
    static constexpr int SpinMinimum = 0;
    static constexpr int SpinMaximum = 120;

    explicit COptionsTrayIcon(QWidget* parent = nullptr);

    std::int32_t minutes = 0;
    bool always = false;
    bool never = false;

protected:
    void fillControls() override;
    void readControls() override;

private:
    // A click on `box` (Always or Never, whose flag is `flag` and whose minutes are `encoding`);
    // `other` is the opposite box.
    void onBoxClicked(bool& flag, QCheckBox* box, std::int32_t encoding, bool& otherFlag, QCheckBox* other);

    QCheckBox* always_ = nullptr;
    QCheckBox* never_ = nullptr;
    SpinNumberEdit* minutesField_ = nullptr;
};

}  // namespace kestrova::gui
