#pragma once

#include "app/FileDialogs.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kestrova::app {

// The forms a repository can be written out in.
enum class ExportFormat { TextModel, Csv, Xml };

// The export dialog (dialog 185): the format (text model 1017, CSV 1018, XML 1019) and the file
// to write, chosen with "Browse" (1022) and shown read-only in 1089. OK (1) stays disabled until
// a file has been chosen; it then records the selected format and accepts. Cancel (2) rejects.
// Like every dialog layout, its texts stay English in both languages.
class CExportDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int DialogId = 185;

    // The file-chooser filters of the three formats.
    static constexpr const char* TextModelFilter = "Plain Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
    static constexpr const char* CsvFilter = "Comma Separated Values (*.csv)|*.csv|All Files (*.*)|*.*||";
    static constexpr const char* XmlFilter =
        "eXtensible Markup Language Files (*.xml)|*.xml|All Files (*.*)|*.*||";
    // The extension the chooser adds to a name typed without one, whatever the format.
    static constexpr const char* DefaultExtension = "txt";

    // The file chooser of Browse starts in `startFolder`.
    CExportDlg(FileDialogs& files, std::string startFolder, QWidget* parent = nullptr);

    // After OK: the chosen file (stored text, UTF-8) and the format selected when OK was pressed.
    std::string path() const { return path_; }
    ExportFormat format() const { return format_; }

private:
    QRadioButton* addFormatChoice(const char* caption, const char* description, int id, const QString& role);
    ExportFormat selectedFormat() const;
    void onBrowse();
    void onOk();

    FileDialogs& files_;
    std::string startFolder_;
    QRadioButton* textModel_ = nullptr;
    QRadioButton* csv_ = nullptr;
    QLineEdit* pathEdit_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::string path_;
    ExportFormat format_ = ExportFormat::TextModel;
};

}  // namespace kestrova::app
