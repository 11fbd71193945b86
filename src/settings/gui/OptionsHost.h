#pragma once

#include <QString>

#include <optional>
#include <string>

class QWidget;

namespace kestrova::gui {

// What the options sheet needs of the main window and of the system. Messages go through a
// Reporter; everything else through this interface, which tests answer by script.
class OptionsHost {
public:
    virtual ~OptionsHost() = default;

    // A yes/no question (caption "Kestrova", question icon); true for Yes.
    virtual bool askYesNo(const QString& question) = 0;

    // The file chooser for opening a file, starting in `startFolder` (empty: wherever it likes);
    // `filter` is in the Windows form ("Description|pattern|...||"). Nothing when cancelled.
    virtual std::optional<std::string> chooseFileToOpen(const QString& filter, const std::string& startFolder,
                                                        QWidget* parent) = 0;
    // The folder chooser, titled `title`, showing folders only, starting in `startFolder` (empty:
    // wherever it likes). Nothing when cancelled.
    virtual std::optional<std::string> chooseFolder(const QString& title, const std::string& startFolder,
                                                    QWidget* parent) = 0;

    // "Associate": repository files (".kvf") open with this program. False when the desktop
    // could not be told so (its tools missing or failing).
    virtual bool associateRepositoryFiles() = 0;
    // Registers the browser form filler (`activate`) or removes its registration. Silent: the
    // result is not reported. False when the form filler's host program is missing.
    virtual bool registerFormFiller(bool activate) = 0;
    // "Test": starts the form filler's browser from `browserFolder` on the page `address`; false
    // when it could not be started.
    virtual bool openFormFillerTestPage(const std::string& browserFolder, const std::string& address) = 0;
    // The main window goes down to the task bar (after "Test").
    virtual void minimiseMainWindow() = 0;
    // "Reconnect": a new server for the form filler's socket takes over from the running one.
    virtual void restartFormFillerServer() = 0;

    // After OK, when the PassKeys of the open repository changed: the automatic backup of the
    // repository, then its save, as every save of the main window makes them (and reports their
    // failures). True when the repository was written.
    virtual bool backUpAndSaveRepository() = 0;
};

}  // namespace kestrova::gui
