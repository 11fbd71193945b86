#pragma once

#include "tools/PasswordGenerator.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace kestrova::gui {

class SpinArrows;

// What the password generator needs of the main window.
class PasswordGeneratorHost {
public:
    virtual ~PasswordGeneratorHost() = default;
    // "Copy": `password` (UTF-8) goes into the password field of the entry being edited, or the
    // user is told that edit mode is off; either way it is then put on the clipboard as plain
    // text.
    virtual void copyGeneratedPassword(const std::string& password) = 0;
    // "Strength": the strength calculator, rating and showing `password` (UTF-8).
    virtual void showStrengthFor(const std::string& password) = 0;
};

// The password generator window (dialog 104, "Password Generator"), made once, hidden, by the main
// window and shown on demand. The length (edit 1015 with spin 1012), the character type (radios
// Letters 1017, Numbers 1018, Both 1019), "Case Sensitive" (1061), "Special Chars" (1091) with its
// set (1089), "Mnemonic" (1092) with the word-list language (1121) choose what "Generate" (1011)
// puts into the read-only "Password" edit (1002). "Copy" (1009) and "Strength" (1013) hand that
// password to the main window; "Cancel" (2), Escape and the close box hide the window.
// Like every dialog layout, its texts stay English in both languages.
class PasswordGeneratorDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int DialogId = 104;
    static constexpr int MaxSpinLength = 32;
    // The length edit takes digits only, at most this many: lengths above the spin's range are
    // used as typed, but not one so large that making the password would exhaust memory.
    static constexpr int LengthDigits = 4;

    // Mnemonic passwords come from the word list in `folder` (the program's folder).
    PasswordGeneratorDlg(const std::string& folder, PasswordGeneratorHost& host, QWidget* parent = nullptr);
    ~PasswordGeneratorDlg() override;

    // The options as the controls set them now.
    GeneratorOptions options() const;
    // The text of the "Password" edit (UTF-8).
    std::string password() const;

private:
    void buildControls();
    void connectControls();
    void onGenerate();
    void onCopy();
    void onStrength();
    void onNumbersClicked();
    void onLettersOrBothClicked();
    void onMnemonicClicked();
    void onSpecialClicked();
    void onLengthEdited(const QString& text);
    void enableSpecialSetUnlessMnemonic();

    PasswordGenerator generator_;
    PasswordGeneratorHost& host_;

    QLineEdit* length_ = nullptr;
    SpinArrows* spin_ = nullptr;
    QRadioButton* letters_ = nullptr;
    QRadioButton* numbers_ = nullptr;
    QRadioButton* both_ = nullptr;
    QCheckBox* caseSensitive_ = nullptr;
    QCheckBox* special_ = nullptr;
    QLineEdit* specialSet_ = nullptr;
    QCheckBox* mnemonic_ = nullptr;
    QComboBox* language_ = nullptr;
    QLineEdit* password_ = nullptr;
};

}  // namespace kestrova::gui
