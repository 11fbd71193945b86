#pragma once

#include "repository/PasswordMap.h"
#include "tools/PasswordStrength.h"

#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace kestrova::gui {

class CColorEdit;

// What the strength calculator needs of the main window.
class PasswordStrengthHost {
public:
    virtual ~PasswordStrengthHost() = default;
    // The repository open now, whose entries a password is compared with; null when none is.
    virtual const PasswordMap* openRepository() const = 0;
};

// The strength calculator window (dialog 223, "Password Strength Calculator"), made once, hidden,
// by the main window and shown with a password. It shows the password (edit 1113, hidden behind
// a placeholder while "Hide Password" (1061) is checked), the total in "Strength : N%" (1088) and
// on an eleven-cell meter (1089..1098, 1102), and the three partial scores as bars with percent
// labels: "Length" (1191, 1188), "Static Rules" (1159, 1189), "Dictionaries" (1160, 1190).
// "Calculate" (1) rates the password in the edit; "Cancel" (2), Escape and the close box hide
// the window. The layout texts stay English; the title and the strength line are translated.
class CPwdStrengthDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int DialogId = 223;
    // What the password edit shows while the password is hidden; it is never taken as a password.
    static constexpr const char* Placeholder = "************ ";
    static constexpr int MeterCells = 11;
    // The numbers of the meter cells, lowest first.
    static constexpr std::array<int, MeterCells> MeterCellIds{1089, 1090, 1091, 1092, 1093, 1094,
                                                              1095, 1096, 1097, 1098, 1102};

    // Passwords are rated against the word list in `folder` (the program's folder) and the
    // host's open repository.
    CPwdStrengthDlg(const std::string& folder, PasswordStrengthHost& host, QWidget* parent = nullptr);
    ~CPwdStrengthDlg() override;

    // Rates `password` (UTF-8) and shows the window with the result: what the main window's
    // "Password Strength" command and the generator's "Strength" do.
    void showFor(const std::string& password);
    // Shows the window with `password` and its rating, and brings it to the front. An empty
    // password shows a total of 0.
    void showRating(const std::string& password, StrengthRating rating);

    // The password last shown or calculated (UTF-8).
    const std::string& storedPassword() const { return password_; }

private:
    void buildControls();
    void addScoreRow(QGridLayout& grid, int row, const QString& caption, int barId, int labelId, const QString& role);
    void onCalculate();
    void onHidePassword();
    void takeTypedPassword();
    void showPasswordHidden(bool hidden);
    void showMeter(int total);
    void showScore(int barId, int labelId, double score);
    StrengthRating rate(const std::string& password) const;

    std::string folder_;
    PasswordStrengthHost& host_;
    std::string password_;

    QLineEdit* edit_ = nullptr;
    QCheckBox* hide_ = nullptr;
    QLabel* total_ = nullptr;
    std::array<CColorEdit*, MeterCells> cells_{};
};

}  // namespace kestrova::gui
