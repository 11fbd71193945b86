/*
 * Lets the user pick an export format and a target file. The format is picked from three exclusive
 * radios, each with an indented description below it. The target file is chosen through the
 * injected FileDialogs when Browse is pressed. OK stays disabled until a path has been chosen. It
 * then stores the checked format in format_ and accepts, leaving the path in path_. The
 * constructor must install the vertical layout before adding the radios, because addFormatChoice
 * appends to this->layout().
 */
#include "app/CExportDlg.h"

#include "controls/ControlId.h"
#include "controls/StoredText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kestrova::app {
namespace {

// XML breaks out of the switch and shares the final return, so any value other than TextModel or
// Csv gets the XML filter.
const char* filterOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::TextModel:
        return CExportDlg::TextModelFilter;
    case ExportFormat::Csv:
        return CExportDlg::CsvFilter;
    case ExportFormat::Xml:
        break;
    }
    return CExportDlg::XmlFilter;
}

}  // namespace

CExportDlg::CExportDlg(FileDialogs& files, std::string startFolder, QWidget* parent)
    : QDialog(parent), files_(files), startFolder_(std::move(startFolder))
{
    gui::setControlId(this, DialogId, QStringLiteral("exportDialog"));
    setWindowTitle(QStringLiteral("Export Repository"));

    // Passing this makes the layout the dialog's own, which addFormatChoice later fetches and
    // appends to.
    auto* layout = new QVBoxLayout(this);
    auto* warning = new QLabel(QStringLiteral(" You can export Repository to an intelligible file.\n"
                                          " WARNING: this operation can be unsafe if you\n"
                                          " want to keep secret data safe."),
                               this);
    warning->setObjectName(QStringLiteral("warning"));
    layout->addWidget(warning);

    // The three radios share this dialog as parent, so they form one exclusive group.
    textModel_ = addFormatChoice("Repository Model (Plain Text) File",
                                 "Choose this option if you want also repair your repository", 1017,
                                 QStringLiteral("textModelFormat"));
    csv_ = addFormatChoice("Comma Separated Values (CSV) File", "Application data list, comma separated", 1018,
                           QStringLiteral("csvFormat"));
    addFormatChoice("EXtensible Markup Language (XML) File", "Applications data in a tagged tree", 1019,
                    QStringLiteral("xmlFormat"));
    // Text model is checked from the start, so selectedFormat returns TextModel until the user
    // picks another radio.
    textModel_->setChecked(true);

    auto* pathRow = new QHBoxLayout;
    pathEdit_ = new QLineEdit(this);
    gui::setControlId(pathEdit_, 1089, QStringLiteral("exportPath"));
    // The path can only be set through Browse, which keeps the shown text and path_ in step.
    pathEdit_->setReadOnly(true);
    pathEdit_->setMinimumWidth(320);
    pathRow->addWidget(pathEdit_, 1);
    auto* browse = gui::numberedButton(QStringLiteral("Browse"), 1022, QStringLiteral("browse"), this);
    pathRow->addWidget(browse);
    layout->addLayout(pathRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = gui::numberedButton(QStringLiteral("OK"), 1, QStringLiteral("ok"), this);
    ok_->setDefault(true);
    ok_->setEnabled(false);  // until a file has been chosen
    buttons->addWidget(ok_);
    auto* cancel = gui::numberedButton(QStringLiteral("Cancel"), 2, QStringLiteral("cancel"), this);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(browse, &QPushButton::clicked, this, &CExportDlg::onBrowse);
    connect(ok_, &QPushButton::clicked, this, &CExportDlg::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A radio with its caption and, below it and indented, the line that says what the format is for.
QRadioButton* CExportDlg::addFormatChoice(const char* caption, const char* description, int id, const QString& role)
{
    auto* radio = new QRadioButton(QString::fromLatin1(caption), this);
    gui::setControlId(radio, id, role);
    auto* explanation = new QLabel(QString::fromLatin1(description), this);
    explanation->setObjectName(role + QStringLiteral("Description"));
    explanation->setBuddy(radio);
    // The indent is the radio indicator's width plus 6 pixels, so the description lines up under
    // the caption text rather than under the circle.
    explanation->setContentsMargins(radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) + 6, 0, 0, 0);

    // qobject_cast yields the QVBoxLayout the constructor installed. Called before that, it would
    // have nothing to append to.
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(radio);
    layout->addWidget(explanation);
    return radio;
}

// Neither of the first two radios selected means XML.
ExportFormat CExportDlg::selectedFormat() const
{
    if (textModel_->isChecked())
        return ExportFormat::TextModel;
    if (csv_->isChecked())
        return ExportFormat::Csv;
    return ExportFormat::Xml;
}

void CExportDlg::onBrowse()
{
    // The filter follows the format checked when Browse is pressed. The dialog starts in
    // startFolder_ the first time, and afterwards in the folder that folderToStartIn gives for the
    // last chosen path.
    const std::optional<std::string> chosen =
        files_.saveFile(QString::fromLatin1(filterOf(selectedFormat())), QString::fromLatin1(DefaultExtension),
                        path_.empty() ? startFolder_ : folderToStartIn(path_), this);
    // A cancelled file dialog leaves the previous path, the shown text and the OK button's state
    // unchanged.
    if (!chosen)
        return;
    path_ = *chosen;
    pathEdit_->setText(gui::fromStoredText(path_));
    // From the first chosen path onward, OK stays enabled.
    ok_->setEnabled(true);
}

void CExportDlg::onOk()
{
    // The format is read again at OK, so format_ holds the radio checked now, even if another one
    // was checked when the file was browsed.
    format_ = selectedFormat();
    accept();
}

}  // namespace kestrova::app
