#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

class QWidget;

namespace kestrova::app {

// How the program asks for a file to open or to save. The window uses the real file choosers;
// tests answer by script.
//
// Filters are given in the Windows form: description and pattern alternate, separated by "|",
// and the list ends with "||", e.g. "Kestrova Files (*.kvf)|*.kvf|All Files (*.*)|*.*||".
// Several patterns of one entry are separated by ";".
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // Every chooser opens showing `startFolder` (see folderToStartIn); the home folder when empty.

    // The chosen file, or nothing when the user cancelled.
    virtual std::optional<std::string> openFile(const QString& filter, const std::string& startFolder,
                                                QWidget* parent) = 0;
    // The chosen file, or nothing when the user cancelled. A name typed without an extension gets
    // `defaultExtension` (without the dot; none when empty).
    virtual std::optional<std::string> saveFile(const QString& filter, const QString& defaultExtension,
                                                const std::string& startFolder, QWidget* parent) = 0;
    // The chosen folder (folders only are shown), or nothing when the user cancelled.
    virtual std::optional<std::string> chooseFolder(const QString& title, const std::string& startFolder,
                                                    QWidget* parent) = 0;
};

// Where a chooser about `path` starts: `path` itself when it is a folder, else the folder that
// holds it when that exists, else the user's home folder. The program's working folder (its own
// folder) is never where a user's files are.
std::string folderToStartIn(const std::string& path);

// The name filters of a file chooser for a filter in the Windows form: "Description (patterns)"
// for every entry, the patterns separated by blanks. "*.*" stands for every file, so it becomes "*"
// (on Linux a file name need not contain a dot). Any text after the closing "||" is ignored.
QStringList qtNameFilters(const QString& windowsFilter);

// The file choosers of the desktop (QFileDialog).
class QtFileDialogs : public FileDialogs {
public:
    std::optional<std::string> openFile(const QString& filter, const std::string& startFolder,
                                        QWidget* parent) override;
    std::optional<std::string> saveFile(const QString& filter, const QString& defaultExtension,
                                        const std::string& startFolder, QWidget* parent) override;
    std::optional<std::string> chooseFolder(const QString& title, const std::string& startFolder,
                                            QWidget* parent) override;
};

}  // namespace kestrova::app
