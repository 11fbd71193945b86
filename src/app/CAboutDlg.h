#pragma once

#include <QDialog>

namespace kestrova::app {

// The about box (dialog 100): the program's icon, name and version.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int DialogId = 100;
    static constexpr const char* ProgramTitle = "Kestrova Dozi";
    static constexpr const char* ProgramVersion = "0.1.0";

    explicit CAboutDlg(QWidget* parent = nullptr);

    // The version line shown in the box.
    static QString versionText();
};

}  // namespace kestrova::app
