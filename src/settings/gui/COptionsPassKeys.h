#pragma once

#include "controls/CTreePropSheet.h"

class QPushButton;

namespace kestrova {
class PasswordMap;
class Reporter;
}  // namespace kestrova

namespace kestrova::gui {

class OptionsHost;

// The "PassKeys" page (192) acts on the open repository at once: "Invalidate" (1147) gives it a
// new PassKey identifier, so that PassKeys made before stop matching, unless a PassKey binding
// ("PassKey file AND passphrase") is on; "Remove" (1148), enabled only while that binding is on,
// takes the binding away. Both ask first and set `changed`, which has the repository saved when
// the sheet closes with OK. Without an open repository both buttons are disabled.
class COptionsPassKeys : public CTreePropPage {
    Q_OBJECT

public:
    static constexpr int TemplateId = 192;
    static constexpr int Icon = 25;

    COptionsPassKeys(PasswordMap* repository, OptionsHost& host, Reporter& reporter, QWidget* parent = nullptr);

    PasswordMap* repository;  // not owned; null when none is open
    bool changed = false;

protected:
    void fillControls() override;
    void readControls() override {}

private:
    void onInvalidate();
    void onRemove();

    OptionsHost& host_;
    Reporter& reporter_;
    QPushButton* invalidate_ = nullptr;
    QPushButton* remove_ = nullptr;
};

}  // namespace kestrova::gui
