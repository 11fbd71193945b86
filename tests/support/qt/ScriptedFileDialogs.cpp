/*
 * The three choosers reduce to one Request and share a single queue, so answers are used in call
 * order whatever the chooser kind; a request stays marked scripted unless answer finds the queue
 * empty.
 */
#include "support/qt/ScriptedFileDialogs.h"

namespace kestrova::app {

std::optional<std::string> ScriptedFileDialogs::openFile(const QString& filter, const std::string& startFolder,
                                                         QWidget*)
{
    return answer({Kind::Open, filter, QString(), true, startFolder});
}

std::optional<std::string> ScriptedFileDialogs::saveFile(const QString& filter, const QString& defaultExtension,
                                                         const std::string& startFolder, QWidget*)
{
    return answer({Kind::Save, filter, defaultExtension, true, startFolder});
}

std::optional<std::string> ScriptedFileDialogs::chooseFolder(const QString& title, const std::string& startFolder,
                                                             QWidget*)
{
    return answer({Kind::Folder, title, QString(), true, startFolder});
}

std::optional<std::string> ScriptedFileDialogs::answer(Request request)
{
    if (answers_.empty()) {
        request.scripted = false;
        requests_.push_back(std::move(request));
        return std::nullopt;
    }
    // A queued std::nullopt is a scripted cancel: it returns nothing, as an empty queue would, but
    // the request keeps scripted set to true.
    std::optional<std::string> path = std::move(answers_.front());
    answers_.pop_front();
    requests_.push_back(std::move(request));
    return path;
}

void ScriptedFileDialogs::clear()
{
    answers_.clear();
    requests_.clear();
}

}  // namespace kestrova::app
