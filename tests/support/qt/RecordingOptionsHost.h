#pragma once

#include "settings/gui/OptionsHost.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The main window and the system as the options sheet sees them: questions are answered from a
// queue (an empty queue answers No), choosers return what a test set, and every other call is
// recorded as a line of `calls`.
struct RecordingOptionsHost : kestrova::gui::OptionsHost {
    struct FileRequest {
        QString filter;
        std::string startFolder;
    };

    bool askYesNo(const QString& question) override
    {
        questions << question;
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    std::optional<std::string> chooseFileToOpen(const QString& filter, const std::string& startFolder,
                                                QWidget*) override
    {
        fileRequests.push_back({filter, startFolder});
        return chosenFile;
    }
    std::optional<std::string> chooseFolder(const QString& title, const std::string& startFolder, QWidget*) override
    {
        folderTitles << title;
        folderStarts.push_back(startFolder);
        return chosenFolder;
    }
    bool associateRepositoryFiles() override
    {
        calls.push_back("associate");
        return associates;
    }
    bool registerFormFiller(bool activate) override
    {
        calls.push_back(activate ? "register" : "unregister");
        return formFillerHostFound;
    }
    bool openFormFillerTestPage(const std::string& browserFolder, const std::string& address) override
    {
        calls.push_back("test " + browserFolder + " " + address);
        return testPageStarts;
    }
    void minimiseMainWindow() override { calls.push_back("minimise"); }
    void restartFormFillerServer() override { calls.push_back("restart"); }
    bool backUpAndSaveRepository() override
    {
        calls.push_back("backup and save");
        return saveRepository ? saveRepository() : false;
    }

    std::deque<bool> answers;
    QStringList questions;
    std::optional<std::string> chosenFile;
    std::optional<std::string> chosenFolder;
    std::vector<FileRequest> fileRequests;
    QStringList folderTitles;
    std::vector<std::string> folderStarts;
    bool testPageStarts = true;
    bool associates = true;
    bool formFillerHostFound = true;
    // What "back up and save" does; without it the save fails.
    std::function<bool()> saveRepository;
    std::vector<std::string> calls;
};
