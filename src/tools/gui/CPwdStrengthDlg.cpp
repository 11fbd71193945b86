/*
 * Builds and drives the reusable strength calculator window: the password edit, an eleven-cell
 * colour meter and three score rows. A password reaches the window through showFor, which rates it
 * against the word list and the host's current repository, or through showRating with a ready
 * rating. Both paint the total line, meter and bars and bring the window forward. password_ holds
 * the real password, since the edit may show only the placeholder; takeTypedPassword copies edits
 * back into it before each calculation or hide toggle.
 */
#include "tools/gui/CPwdStrengthDlg.h"

#include "controls/CColorEdit.h"
#include "controls/ControlId.h"
#include "controls/StoredText.h"
#include "settings/gui/TranslatedText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova::gui {
namespace {

// The lowest total that lights meter cell `cell`: any total lights the first, more than 99 the
// last, more than ten times its position every other.
int thresholdOf(int cell)
{
    // Example: a total of 55 beats thresholds 0 to 50, which lights cells 0 to 5 (five red, one
    // yellow). Only a total of 100 beats the last cell's 99.
    if (cell == CPwdStrengthDlg::MeterCells - 1)
        return 99;
    return cell * 10;
}

// Cells 0-4 red, 5-7 yellow, 8-10 green.
QColor litColourOf(int cell)
{
    if (cell < 5)
        return Qt::red;
    if (cell < 8)
        return Qt::yellow;
    return Qt::green;
}

// Rated when no repository is open: nothing to compare with.
const PasswordMap& emptyRepository()
{
    // A function-local static, so the reference handed to the rating outlives the call.
    static const PasswordMap none;
    return none;
}

}  // namespace

CPwdStrengthDlg::CPwdStrengthDlg(const std::string& folder, PasswordStrengthHost& host, QWidget* parent)
    : QDialog(parent), folder_(folder), host_(host)
{
    setControlId(this, DialogId, QStringLiteral("passwordStrengthDialog"));
    setWindowTitle(translated("Password Strength Calculator"));
    buildControls();
    // Called explicitly because setChecked in buildControls emits no clicked signal, so
    // onHidePassword never ran. This puts the edit in the hidden state that matches the checked
    // box.
    showPasswordHidden(true);
}

CPwdStrengthDlg::~CPwdStrengthDlg() = default;

void CPwdStrengthDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* passwordRow = new QHBoxLayout;
    auto* passwordLabel = new QLabel(QStringLiteral("Password:"), this);
    setControlId(passwordLabel, 1087, QStringLiteral("passwordLabel"));
    edit_ = new QLineEdit(this);
    setControlId(edit_, 1113, QStringLiteral("password"));
    // The hidden password shows as asterisks, whatever the style's own password character.
    edit_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // Twenty widths of 'W' keep a long password readable when it is shown.
    edit_->setMinimumWidth(edit_->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 20);
    passwordLabel->setBuddy(edit_);
    passwordRow->addWidget(passwordLabel);
    passwordRow->addWidget(edit_, 1);
    layout->addLayout(passwordRow);

    hide_ = new QCheckBox(QStringLiteral("Hide Password"), this);
    setControlId(hide_, 1061, QStringLiteral("hidePassword"));
    hide_->setChecked(true);
    layout->addWidget(hide_);

    auto* meterRow = new QHBoxLayout;
    total_ = new QLabel(QStringLiteral("Strength:"), this);
    setControlId(total_, 1088, QStringLiteral("strength"));
    // Room for the longest total, "Strength : 100%", and a gap before the meter.
    const QFontMetrics totalMetrics = total_->fontMetrics();
    total_->setMinimumWidth(totalMetrics.horizontalAdvance(translated("Strength : ") + QStringLiteral("100%")) +
                            totalMetrics.averageCharWidth() * 2);
    meterRow->addWidget(total_);
    meterRow->addStretch(1);
    for (int cell = 0; cell < MeterCells; ++cell) {
        auto* edit = new CColorEdit(this);
        setControlId(edit, MeterCellIds[std::size_t(cell)], QStringLiteral("meterCell%1").arg(cell));
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        // Setting the width to the hint's height makes each cell square.
        edit->setFixedWidth(edit->sizeHint().height());
        edit->setBackgroundColor(Qt::white);
        cells_[std::size_t(cell)] = edit;
        meterRow->addWidget(edit);
    }
    meterRow->setSpacing(2);
    layout->addLayout(meterRow);

    auto* details = new QGroupBox(QStringLiteral("Strength Check Details"), this);
    auto* scores = new QGridLayout(details);
    addScoreRow(*scores, 0, QStringLiteral("Length"), 1191, 1188, QStringLiteral("length"));
    addScoreRow(*scores, 1, QStringLiteral("Static Rules"), 1159, 1189, QStringLiteral("staticRules"));
    addScoreRow(*scores, 2, QStringLiteral("Dictionaries"), 1160, 1190, QStringLiteral("dictionaries"));
    layout->addWidget(details);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* calculate = numberedButton(QStringLiteral("Calculate"), 1, QStringLiteral("calculate"), this);
    calculate->setDefault(true);
    buttons->addWidget(calculate);
    auto* cancel = numberedButton(QStringLiteral("Cancel"), 2, QStringLiteral("cancel"), this);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(calculate, &QPushButton::clicked, this, &CPwdStrengthDlg::onCalculate);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // clicked fires on clicks, not on the setChecked above.
    connect(hide_, &QCheckBox::clicked, this, &CPwdStrengthDlg::onHidePassword);
}

// One line of the details group: caption, bar (range 0..100) and percent label.
void CPwdStrengthDlg::addScoreRow(QGridLayout& grid, int row, const QString& caption, int barId, int labelId,
                                  const QString& role)
{
    QWidget* details = grid.parentWidget();
    auto* bar = new QProgressBar(details);
    setControlId(bar, barId, role + QStringLiteral("Bar"));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    auto* percent = new QLabel(QStringLiteral("0%"), details);
    setControlId(percent, labelId, role + QStringLiteral("Percent"));
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    percent->setMinimumWidth(percent->fontMetrics().horizontalAdvance(QStringLiteral("100%")));

    grid.addWidget(new QLabel(caption, details), row, 0);
    grid.addWidget(bar, row, 1);
    grid.addWidget(percent, row, 2);
}

void CPwdStrengthDlg::showFor(const std::string& password)
{
    showRating(password, rate(password));
}

void CPwdStrengthDlg::showRating(const std::string& password, StrengthRating rating)
{
    // Only the total is forced to zero; the partial scores are shown as given.
    if (password.empty())
        rating.total = 0;
    password_ = password;
    // The edit gets the real password in either state. While hidden, its echo mode still masks it,
    // and a later takeTypedPassword takes it as the password because it is not the placeholder.
    edit_->setText(fromStoredText(password_));

    total_->setText(translated("Strength : ") + QString::number(rating.total) + QLatin1Char('%'));
    showMeter(rating.total);
    showScore(1191, 1188, rating.length);
    showScore(1159, 1189, rating.staticRules);
    showScore(1160, 1190, rating.dictionaries);

    // The window is made once and kept, so showing it again must also raise and activate it to
    // bring it to the front.
    show();
    raise();
    activateWindow();
}

void CPwdStrengthDlg::showMeter(int total)
{
    for (int cell = 0; cell < MeterCells; ++cell)
        cells_[std::size_t(cell)]->setBackgroundColor(total > thresholdOf(cell) ? litColourOf(cell) : QColor(Qt::white));
}

// The bar takes the score in hundredths, cut; the label rounds it.
void CPwdStrengthDlg::showScore(int barId, int labelId, double score)
{
    // Controls are found by their number, not through stored pointers. Example: a score of 0.456
    // puts the bar at 45 while the label reads 46%.
    findControl<QProgressBar>(this, barId)->setValue(int(score * 100));
    findControl<QLabel>(this, labelId)->setText(QString::asprintf("%.0f%%", score * 100));
}

void CPwdStrengthDlg::onCalculate()
{
    // Taken first so that a password typed while shown is rated. While hidden, the placeholder is
    // ignored and the last password is rated again.
    takeTypedPassword();
    showFor(password_);
}

void CPwdStrengthDlg::onHidePassword()
{
    // Taken before the switch, because showing the placeholder would otherwise discard what was
    // typed in the shown edit.
    takeTypedPassword();
    showPasswordHidden(hide_->isChecked());
}

// The edit's text becomes the password unless it is the placeholder.
void CPwdStrengthDlg::takeTypedPassword()
{
    const QString typed = edit_->text();
    // A typed text equal to the placeholder, trailing space included, is never taken, and the
    // previous password stays.
    if (typed != QLatin1String(Placeholder))
        password_ = toStoredText(typed);
}

// Hidden: the placeholder in a disabled edit that echoes asterisks. Shown: the password, editable.
void CPwdStrengthDlg::showPasswordHidden(bool hidden)
{
    edit_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    edit_->setText(hidden ? QString::fromLatin1(Placeholder) : fromStoredText(password_));
    edit_->setEnabled(!hidden);
}

StrengthRating CPwdStrengthDlg::rate(const std::string& password) const
{
    const PasswordMap* repository = host_.openRepository();
    // A fresh PasswordStrength is built from the folder for each rating. With no open repository,
    // the empty map is used, so no entry matches.
    return PasswordStrength(folder_).rate(password, repository ? *repository : emptyRepository());
}

}  // namespace kestrova::gui
