#pragma once

#include "app/FileDialogs.h"

#include <QString>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::app {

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
        std::string startFolder;
    };

    // The next chooser returns `path`.
    void queuePath(const std::string& path) { answers_.emplace_back(path); }
    // The next chooser is cancelled.
    void queueCancel() { answers_.emplace_back(std::nullopt); }
    std::size_t pendingAnswers() const { return answers_.size(); }

    std::optional<std::string> openFile(const QString& filter, const std::string& startFolder,
                                        QWidget* parent) override;
    std::optional<std::string> saveFile(const QString& filter, const QString& defaultExtension,
                                        const std::string& startFolder, QWidget* parent) override;
    std::optional<std::string> chooseFolder(const QString& title, const std::string& startFolder,
                                            QWidget* parent) override;

    const std::vector<Request>& requests() const { return requests_; }
    void clear();

private:
    std::optional<std::string> answer(Request request);

    std::deque<std::optional<std::string>> answers_;
    std::vector<Request> requests_;
};

}  // namespace kestrova::app
