#pragma once
// What the main window tests share: a program folder with its settings file, repositories made
// with the core, and a main window whose message boxes, file choosers, exits and launches are
// scripted. Header only: the other sources of this folder are linked into every test program.

#include "app/CVelmoraDlg.h"
#include "app/DesktopLauncher.h"
#include "app/FileDialogs.h"
#include "app/KeyBoardDlg.h"
#include "app/ProcessExit.h"
#include "app/UserDialogs.h"
#include "controls/ControlId.h"
#include "repository/Encrypt.h"
#include "repository/EventLog.h"
#include "repository/PassKey.h"
#include "repository/PasswordMap.h"
#include "settings/CIni.h"
#include "support/qt/RecordingDesktopLauncher.h"
#include "support/qt/RecordingProcessExit.h"
#include "support/qt/ScriptedDialogs.h"
#include "support/qt/ScriptedFileDialogs.h"
#include "tools/gui/CSecureEdit.h"

#include <QAbstractButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace main_window_test {

using kestrova::ApplicationValues;
using kestrova::Cipher;
using kestrova::PasswordMap;
using kestrova::app::CVelmoraDlg;
using kestrova::app::DialogAnswer;
using kestrova::app::RecordingDesktopLauncher;
using kestrova::app::RecordingProcessExit;
using kestrova::app::ScriptedDialogs;
using kestrova::app::ScriptedFileDialogs;

// An application of a test repository and the group it sits in ("" for the top level).
struct TestEntry {
    std::string name;
    ApplicationValues values;
    std::string group;
    int image = 2;
};

// "DD/MM/YYYY HH:MM:SS" of a local time, as the form stores expiries.
inline std::string expiryText(std::time_t time)
{
    std::tm local{};
    ::localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", &local);
    return text;
}

class MainWindowFixture {
public:
    // A fixed "now": Tue 14 Nov 2023 12:00:00 UTC.
    static constexpr std::time_t FixedNow = 1699963200;

    MainWindowFixture()
    {
        QDir().mkpath(QString::fromStdString(programFolder()));
        QDir().mkpath(QString::fromStdString(configFolder()));
        QDir().mkpath(QString::fromStdString(browserFolder()));
    }

    ~MainWindowFixture()
    {
        window.reset();
        // The next test starts from a closed log.
        kestrova::EventLog::instance().open("", kestrova::EventLog::Passphrase);
    }

    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    std::string programFolder() const { return path("program"); }
    std::string configFolder() const { return path("config"); }
    std::string browserFolder() const { return path("bin"); }
    // The form filler's socket of this window, apart from any running program's.
    std::string fillerSocket() const { return path("TolvanePipe"); }

    // A value of the settings file beside the program ("kestrovaplus.ini").
    void setOption(const std::string& key, const std::string& value)
    {
        kestrova::CIni(programFolder() + "/kestrovaplus.ini").WriteString(key, value);
    }
    void setOption(const std::string& key, int value) { setOption(key, std::to_string(value)); }

    // Saves a repository with the core: its applications, their groups in the tree, favourites.
    std::string makeRepository(const std::string& fileName, const std::string& passphrase,
                               const std::vector<TestEntry>& entries = {},
                               const std::vector<std::string>& favourites = {}, Cipher cipher = Cipher::TripleDes,
                               bool passKeyLock = false)
    {
        const std::string file = path(fileName);
        PasswordMap repository(file, cipher);
        repository.setPassphrase(passphrase);
        std::string tree;
        std::vector<std::string> groups;
        for (const auto& entry : entries) {
            repository.addApplication(entry.name, entry.values);
            if (!entry.group.empty() && std::find(groups.begin(), groups.end(), entry.group) == groups.end())
                groups.push_back(entry.group);
        }
        for (const auto& entry : entries) {
            if (entry.group.empty())
                tree += entry.name + "<_IMAGE/>" + std::to_string(entry.image) + "<_TREE_TYPE/>2\r\n";
        }
        for (const auto& group : groups) {
            tree += group + "<_IMAGE/>32<_TREE_TYPE/>1\r\n";
            for (const auto& entry : entries) {
                if (entry.group == group)
                    tree += "\t" + entry.name + "<_IMAGE/>" + std::to_string(entry.image) + "<_TREE_TYPE/>2\r\n";
            }
        }
        repository.setTreeText(tree);
        repository.setFavourites(favourites);
        repository.setLockFlag(passKeyLock);
        if (!repository.save())
            qFatal("cannot save the test repository %s", file.c_str());
        identifier_ = repository.identifier();
        return file;
    }
    // The identifier of the repository made last.
    const std::string& identifier() const { return identifier_; }

    // A PassKey file for a key and an identifier, not bound to a volume.
    std::string makePassKey(const std::string& fileName, const std::string& key, const std::string& identifier)
    {
        const std::string file = path(fileName);
        const kestrova::Encrypt cipher(file, kestrova::Cipher::TripleDes);
        if (!cipher.encryptToFile(kestrova::PassKey::Passphrase, kestrova::passKeyPlaintext(key, identifier)))
            qFatal("cannot write the test PassKey");
        return file;
    }

    CVelmoraDlg& makeWindow(const std::string& commandLinePath = "")
    {
        kestrova::SettingsLocations locations{programFolder(), configFolder(), {browserFolder()}};
        window = std::make_unique<CVelmoraDlg>(kestrova::app::MainWindowServices{
            dialogs, files, exits, launcher, locations, [this] { return now; }, [this] { return trayAvailable; },
            fillerSocket(), desktopBuses});
        window->setCommandLinePath(commandLinePath);
        return *window;
    }

    // Answers the coming start-up login once it runs: loads a PassKey file when one is given,
    // types the passphrase and presses OK (1) or New (2).
    void answerLogin(const std::string& passphrase, const std::string& passKeyFile = "", int button = 1)
    {
        QTimer::singleShot(0, [this, passphrase, passKeyFile, button] {
            kestrova::app::KeyBoardDlg* login = window->loginDialog();
            if (!login || !login->isOpen())
                qFatal("the start-up login does not run");
            if (!passKeyFile.empty()) {
                files.queuePath(passKeyFile);
                pressButton(login, 1102);
            }
            kestrova::gui::findControl<kestrova::gui::CSecureEdit>(login, 1002)
                ->setText(QString::fromStdString(passphrase));
            pressButton(login, button);
        });
    }

    // Answers the unlock dialog once it runs: types `passphrase` and presses OK (1) or Cancel (2).
    // `wasUnlockDialog` (when given) tells whether it offered only the passphrase, for the
    // repository at `repositoryPath`.
    void answerUnlock(const std::string& passphrase, int button, bool* wasUnlockDialog = nullptr,
                      const std::string& repositoryPath = "")
    {
        QTimer::singleShot(0, [this, passphrase, button, wasUnlockDialog, repositoryPath] {
            kestrova::app::KeyBoardDlg* unlock = window->loginDialog();
            if (!unlock || !unlock->isOpen())
                qFatal("the unlock dialog does not run");
            if (wasUnlockDialog)
                *wasUnlockDialog = unlock->isVisible() && !unlock->wasShownAtFirstAccess() &&
                                   unlock->repositoryPath() == repositoryPath;
            kestrova::gui::findControl<kestrova::gui::CSecureEdit>(unlock, 1002)
                ->setText(QString::fromStdString(passphrase));
            pressButton(unlock, button);
        });
    }

    static void pressButton(QObject* dialog, int id)
    {
        auto* button = kestrova::gui::findControl<QAbstractButton>(dialog, id);
        if (!button)
            qFatal("no button %d", id);
        button->click();
    }

    // Makes the window and runs its start with a login answered with `passphrase`.
    bool startWith(const std::string& repositoryPath, const std::string& passphrase)
    {
        setOption("FilePath", repositoryPath);
        makeWindow();
        answerLogin(passphrase);
        return window->initialise();
    }

    // The event log of a repository, read from its file.
    static std::string logOf(const std::string& repositoryPath)
    {
        kestrova::EventLog reader;
        reader.openForRepository(repositoryPath);
        return reader.readAll();
    }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    ScriptedFileDialogs files;
    RecordingProcessExit exits{RecordingProcessExit::Mode::Throw};
    RecordingDesktopLauncher launcher;
    std::time_t now = FixedNow;
    // Whether the desktop offers a tray (a bare X server does not); read when the window adds its icon.
    bool trayAvailable = false;
    // The buses the window hears the desktop's lock on and asks the session's idle time on; empty:
    // the process's own.
    std::function<kestrova::platform::DesktopBuses()> desktopBuses;
    std::unique_ptr<CVelmoraDlg> window;

private:
    std::string identifier_;
};

}  // namespace main_window_test
