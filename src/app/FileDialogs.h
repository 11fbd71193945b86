#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <string>
#include <vector>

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

    // The chosen file, or nothing when the user cancelled.
    virtual std::optional<std::string> openFile(const QString& filter, QWidget* parent) = 0;
    // The chosen file, or nothing when the user cancelled. A name typed without an extension gets
    // `defaultExtension` (without the dot; none when empty).
    virtual std::optional<std::string> saveFile(const QString& filter, const QString& defaultExtension,
                                                QWidget* parent) = 0;
    // The chosen folder (folders only are shown), or nothing when the user cancelled.
    virtual std::optional<std::string> chooseFolder(const QString& title, QWidget* parent) = 0;
};

// The name filters of a file chooser for a filter in the Windows form: "Description (patterns)"
// for every entry, the patterns separated by blanks. "*.*" stands for every file, so it becomes "*"
// (on Linux a file name need not contain a dot). Any text after the closing "||" is ignored.
QStringList qtNameFilters(const QString& windowsFilter);

// The file choosers of the desktop (QFileDialog).
class QtFileDialogs : public FileDialogs {
public:
    std::optional<std::string> openFile(const QString& filter, QWidget* parent) override;
    std::optional<std::string> saveFile(const QString& filter, const QString& defaultExtension,
                                        QWidget* parent) override;
    std::optional<std::string> chooseFolder(const QString& title, QWidget* parent) override;
};

// Answers from a queue set up by a test, in order, for both kinds of chooser; records every
// chooser asked for. A chooser that finds the queue empty is cancelled.
class ScriptedFileDialogs : public FileDialogs {
public:
    enum class Kind { Open, Save, Folder };

    struct Request {
        Kind kind;
        QString filter;            // the title for Folder
        QString defaultExtension;  // empty for Open and Folder
        bool scripted;             // false: the queue was empty and the chooser was cancelled
    };

    // The next chooser returns `path`.
    void queuePath(const std::string& path) { answers_.emplace_back(path); }
    // The next chooser is cancelled.
    void queueCancel() { answers_.emplace_back(std::nullopt); }
    std::size_t pendingAnswers() const { return answers_.size(); }

    std::optional<std::string> openFile(const QString& filter, QWidget* parent) override;
    std::optional<std::string> saveFile(const QString& filter, const QString& defaultExtension,
                                        QWidget* parent) override;
    std::optional<std::string> chooseFolder(const QString& title, QWidget* parent) override;

    const std::vector<Request>& requests() const { return requests_; }
    void clear();

private:
    std::optional<std::string> answer(Request request);

    std::deque<std::optional<std::string>> answers_;
    std::vector<Request> requests_;
};

}  // namespace kestrova::app
