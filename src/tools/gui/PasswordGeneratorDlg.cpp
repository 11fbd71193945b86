/*
 * Builds the password generator window and keeps its controls consistent with each other.
 * buildControls creates and numbers every control with its starting state, connectControls wires
 * the buttons and the enabling rules, and options reads the controls into a GeneratorOptions when
 * Generate is pressed. generator_ turns those options into a password shown in the read-only edit,
 * and Copy and Strength read that edit back through password() and hand it to the host. The length
 * edit and the spin arrows follow each other both ways without feeding back into one another.
 */
#include "tools/gui/PasswordGeneratorDlg.h"

#include "controls/ControlId.h"
#include "controls/PrimarySelectionGuard.h"
#include "controls/StoredText.h"
#include "controls/SpinArrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kestrova::gui {
namespace {

// Sets a control's number and role and returns it, so a control can be made, numbered and stored
// in one expression.
template <class Control>
Control* numbered(Control* control, int id, const QString& role)
{
    setControlId(control, id, role);
    return control;
}

QLabel* labelFor(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// The controls are connected only after all of them exist, since connectControls finds the buttons
// by number.
PasswordGeneratorDlg::PasswordGeneratorDlg(const std::string& folder, PasswordGeneratorHost& host, QWidget* parent)
    : QDialog(parent), generator_(folder), host_(host)
{
    setControlId(this, DialogId, QStringLiteral("passwordGeneratorDialog"));
    setWindowTitle(QStringLiteral("Password Generator"));
    buildControls();
    connectControls();
}

PasswordGeneratorDlg::~PasswordGeneratorDlg() = default;

void PasswordGeneratorDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* lengthRow = new QHBoxLayout;
    // The edit and the spin both start at 8; the validator accepts 0 to LengthDigits (4) digits,
    // so an empty edit passes and reads as length 0, and the largest typed length is 9999.
    length_ = numbered(new QLineEdit(QStringLiteral("8"), this), 1015, QStringLiteral("length"));
    length_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(LengthDigits)), length_));
    length_->setMaximumWidth(length_->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    spin_ = numbered(new SpinArrows(this), 1012, QStringLiteral("lengthSpin"));
    // The spin covers 0 to 32 only; a longer length is typed into the edit.
    spin_->setRange(0, MaxSpinLength);
    spin_->setValue(8);
    // The arrows take the edit's height so they sit level beside it.
    spin_->setFixedHeight(length_->sizeHint().height());
    lengthRow->addWidget(labelFor(QStringLiteral("Num Random Chars"), length_, this));
    lengthRow->addWidget(length_);
    lengthRow->addWidget(spin_);
    lengthRow->addStretch(1);
    layout->addLayout(lengthRow);

    // The radios share their group box as parent, so they form one exclusive group.
    auto* typeGroup = new QGroupBox(QStringLiteral("Type"), this);
    auto* typeLayout = new QHBoxLayout(typeGroup);
    letters_ = numbered(new QRadioButton(QStringLiteral("Letters"), typeGroup), 1017, QStringLiteral("letters"));
    numbers_ = numbered(new QRadioButton(QStringLiteral("Numbers"), typeGroup), 1018, QStringLiteral("numbers"));
    both_ = numbered(new QRadioButton(QStringLiteral("Both"), typeGroup), 1019, QStringLiteral("both"));
    // Both and Case Sensitive start checked; Special Chars and Mnemonic start unchecked, so the
    // set and the language start disabled to match.
    both_->setChecked(true);
    typeLayout->addWidget(letters_);
    typeLayout->addWidget(numbers_);
    typeLayout->addWidget(both_);
    layout->addWidget(typeGroup);

    auto* optionsGroup = new QGroupBox(QStringLiteral("Options"), this);
    auto* options = new QGridLayout(optionsGroup);
    caseSensitive_ = numbered(new QCheckBox(QStringLiteral("Case Sensitive"), optionsGroup), 1061,
                              QStringLiteral("caseSensitive"));
    caseSensitive_->setChecked(true);
    special_ = numbered(new QCheckBox(QStringLiteral("Special Chars"), optionsGroup), 1091,
                        QStringLiteral("specialChars"));
    specialSet_ = numbered(new QLineEdit(fromStoredText(DefaultSpecialSet), optionsGroup), 1089,
                           QStringLiteral("specialCharsSet"));
    specialSet_->setEnabled(false);
    // Wide enough for the whole default set, with room for the frame and the cursor: a user sees
    // every character the set holds.
    const QFontMetrics setMetrics = specialSet_->fontMetrics();
    specialSet_->setMinimumWidth(setMetrics.horizontalAdvance(specialSet_->text()) + setMetrics.averageCharWidth() * 3);
    mnemonic_ = numbered(new QCheckBox(QStringLiteral("Mnemonic"), optionsGroup), 1092, QStringLiteral("mnemonic"));
    language_ = numbered(new QComboBox(optionsGroup), 1121, QStringLiteral("language"));
    // The languages come from PasswordGenerator::Languages; the first is chosen, and the combo
    // stays disabled until Mnemonic is checked.
    for (const std::string& language : PasswordGenerator::Languages)
        language_->addItem(QString::fromStdString(language));
    language_->setCurrentIndex(0);
    language_->setEnabled(false);
    // Grid rows: 0 Case Sensitive, 1 Special Chars, 2 the set's label and edit, 3 Mnemonic, 4 the
    // language's label and combo; the checkboxes span both columns.
    options->addWidget(caseSensitive_, 0, 0, 1, 2);
    options->addWidget(special_, 1, 0, 1, 2);
    options->addWidget(labelFor(QStringLiteral("Special Chars Set"), specialSet_, optionsGroup), 2, 0);
    options->addWidget(specialSet_, 2, 1);
    options->addWidget(mnemonic_, 3, 0, 1, 2);
    options->addWidget(labelFor(QStringLiteral("Language"), language_, optionsGroup), 4, 0);
    options->addWidget(language_, 4, 1);
    layout->addWidget(optionsGroup);

    auto* passwordRow = new QHBoxLayout;
    password_ = numbered(new QLineEdit(this), 1002, QStringLiteral("password"));
    // The field changes only through Generate, so Copy and Strength see the last generated
    // password.
    password_->setReadOnly(true);
    PrimarySelectionGuard::guard(password_);
    password_->setMinimumWidth(password_->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 24);
    passwordRow->addWidget(labelFor(QStringLiteral("Password"), password_, this));
    passwordRow->addWidget(password_, 1);
    layout->addLayout(passwordRow);

    auto* buttons = new QHBoxLayout;
    auto* generate = numberedButton(QStringLiteral("Generate"), 1011, QStringLiteral("generate"), this);
    // Generate is the default button, so Enter in the window generates.
    generate->setDefault(true);
    buttons->addWidget(generate);
    buttons->addWidget(numberedButton(QStringLiteral("Copy"), 1009, QStringLiteral("copy"), this));
    buttons->addWidget(numberedButton(QStringLiteral("Strength"), 1013, QStringLiteral("strength"), this));
    buttons->addStretch(1);
    // Number 2 is tied to reject in connectControls, which hides the window.
    buttons->addWidget(numberedButton(QStringLiteral("Cancel"), 2, QStringLiteral("cancel"), this));
    layout->addLayout(buttons);
}

void PasswordGeneratorDlg::connectControls()
{
    // The numbers here must match those given to the buttons in buildControls.
    connect(findControl<QPushButton>(this, 1011), &QPushButton::clicked, this, &PasswordGeneratorDlg::onGenerate);
    connect(findControl<QPushButton>(this, 1009), &QPushButton::clicked, this, &PasswordGeneratorDlg::onCopy);
    connect(findControl<QPushButton>(this, 1013), &QPushButton::clicked, this, &PasswordGeneratorDlg::onStrength);
    connect(findControl<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);

    // clicked fires only on user clicks, not on setChecked, so one rule handler's programmatic
    // changes do not run another; unchecking Mnemonic in onNumbersClicked does not run
    // onMnemonicClicked.
    connect(numbers_, &QRadioButton::clicked, this, &PasswordGeneratorDlg::onNumbersClicked);
    connect(letters_, &QRadioButton::clicked, this, &PasswordGeneratorDlg::onLettersOrBothClicked);
    connect(both_, &QRadioButton::clicked, this, &PasswordGeneratorDlg::onLettersOrBothClicked);
    connect(mnemonic_, &QCheckBox::clicked, this, &PasswordGeneratorDlg::onMnemonicClicked);
    connect(special_, &QCheckBox::clicked, this, &PasswordGeneratorDlg::onSpecialClicked);

    // setText raises no textEdited, which only user edits emit, so the spin writing into the edit
    // does not loop back into onLengthEdited.
    connect(spin_, &SpinArrows::valueChanged, this,
            [this](int position) { length_->setText(QString::number(position)); });
    connect(length_, &QLineEdit::textEdited, this, &PasswordGeneratorDlg::onLengthEdited);
}

GeneratorOptions PasswordGeneratorDlg::options() const
{
    GeneratorOptions options;
    // toInt gives 0 for empty text; lengths above 32 typed into the edit are passed as typed.
    options.length = length_->text().toInt();
    // The type follows the first checked radio, with Both as the fallback.
    options.type = letters_->isChecked()   ? CharacterTypes::Letters
                   : numbers_->isChecked() ? CharacterTypes::Numbers
                                           : CharacterTypes::Both;
    options.caseSensitive = caseSensitive_->isChecked();
    options.special = special_->isChecked();
    options.mnemonic = mnemonic_->isChecked();
    options.language = language_->currentText().toStdString();
    // The set is copied whether or not its edit is enabled, with the special and mnemonic flags
    // beside it.
    options.specialSet = toStoredText(specialSet_->text());
    return options;
}

std::string PasswordGeneratorDlg::password() const
{
    return toStoredText(password_->text());
}

void PasswordGeneratorDlg::onGenerate()
{
    // Each press makes a new password from the controls as they are now, replacing the previous
    // one.
    password_->setText(fromStoredText(generator_.generate(options())));
}

void PasswordGeneratorDlg::onCopy()
{
    // Before the first Generate the edit is empty, so an empty password is handed on.
    host_.copyGeneratedPassword(password());
}

void PasswordGeneratorDlg::onStrength()
{
    host_.showStrengthFor(password());
}

// Digits have no case and make no words.
void PasswordGeneratorDlg::onNumbersClicked()
{
    // Case Sensitive is disabled but keeps its checked state, which options still reads; since
    // unchecking Mnemonic emits no clicked, the language and the set are set here directly, the
    // set following Special Chars alone.
    caseSensitive_->setEnabled(false);
    mnemonic_->setChecked(false);
    mnemonic_->setEnabled(false);
    language_->setEnabled(false);
    specialSet_->setEnabled(special_->isChecked());
}

void PasswordGeneratorDlg::onLettersOrBothClicked()
{
    // The set is left alone: coming from Numbers, Mnemonic is unchecked and the set already
    // follows Special Chars, and between Letters and Both nothing that rules it changes.
    caseSensitive_->setEnabled(true);
    mnemonic_->setEnabled(true);
    language_->setEnabled(mnemonic_->isChecked());
}

// A mnemonic password takes its symbols from fixed look-alikes, not from the set.
void PasswordGeneratorDlg::onMnemonicClicked()
{
    language_->setEnabled(mnemonic_->isChecked());
    enableSpecialSetUnlessMnemonic();
}

void PasswordGeneratorDlg::onSpecialClicked()
{
    enableSpecialSetUnlessMnemonic();
}

void PasswordGeneratorDlg::enableSpecialSetUnlessMnemonic()
{
    // Special on with Mnemonic off enables the set; Special off, or Mnemonic on, disables it.
    specialSet_->setEnabled(special_->isChecked() && !mnemonic_->isChecked());
}

// A length typed within the spin's range moves the spin there, so its arrows go on from it.
void PasswordGeneratorDlg::onLengthEdited(const QString& text)
{
    bool isNumber = false;
    const int length = text.toInt(&isNumber);
    // Text that is not a number, such as an empty edit, or a length outside 0 to 32 leaves the
    // spin where it was; typing 50 keeps the spin at its last value while options uses 50.
    if (!isNumber || length < spin_->minimum() || length > spin_->maximum())
        return;
    // Blocking the spin's signals keeps its valueChanged from rewriting the edit while the user
    // types, which would turn a typed 08 into 8.
    const QSignalBlocker quiet(spin_);
    spin_->setValue(length);
}

}  // namespace kestrova::gui
