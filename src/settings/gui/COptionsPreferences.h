#pragma once

#include "controls/CTreePropSheet.h"

#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kestrova {
class Reporter;
}

namespace kestrova::gui {

class OptionsHost;

// The "Preferences" page (191): start at log-in (1125), keep the main window on top (1126), open
// web addresses with the form filler's browser (1127), the default repository file (edit 1084,
// chosen with "Browse" 1085) and "Associate" (1149), which makes repository files open with the
// program and then disables itself; when that fails, it says so and stays for another try.
class COptionsPreferences : public CTreePropPage {
    Q_OBJECT

public:
    static constexpr int TemplateId = 191;
    static constexpr int Icon = 18;
    static constexpr const char* Filter = "Kestrova Files (*.kvf)|*.kvf|All Files (*.*)|*.*||";
    static constexpr const char* AssociationFailed =
        "Cannot associate kvf files to Kestrova. Check that xdg-utils is installed.";

    COptionsPreferences(OptionsHost& host, Reporter& reporter, QWidget* parent = nullptr);

    bool LoadOnStartup = false;
    bool keepOnTop = false;
    bool ForceExplorer = false;
    std::string FilePath;

protected:
    void fillControls() override;
    void readControls() override;

private:
    void onBrowse();
    void onAssociate();

    OptionsHost& host_;
    Reporter& reporter_;
    QCheckBox* loadOnStartup_ = nullptr;
    QCheckBox* keepOnTop_ = nullptr;
    QCheckBox* forceExplorer_ = nullptr;
    QLineEdit* filePath_ = nullptr;
    QPushButton* associate_ = nullptr;
};

}  // namespace kestrova::gui
