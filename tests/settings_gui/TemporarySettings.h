#pragma once

#include "repository/Reporter.h"
#include "settings/RegistryInit.h"
#include "settings/SettingsLocations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>

// A settings record of a copy that runs from its own folder, all in a temporary folder: the
// program folder (where "kestrovaplus.ini" is made at the first save), a configuration folder
// and a folder with a browser for the form filler.
struct TemporarySettings {
    TemporarySettings()
    {
        for (const char* folder : {"program", "config", "browser"})
            QDir(root.path()).mkpath(QString::fromLatin1(folder));
        QFile browser(root.filePath(QStringLiteral("browser/chromium")));
        browser.open(QIODevice::WriteOnly);
        browser.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        browser.close();
        settings = reloaded();
    }

    std::string path(const char* name) const { return root.filePath(QString::fromLatin1(name)).toStdString(); }
    std::string iniFile() const { return path("program/kestrovaplus.ini"); }
    std::string browserFolder() const { return path("browser"); }

    // A record loaded from what is stored now.
    std::unique_ptr<kestrova::RegistryInit> reloaded()
    {
        const kestrova::SettingsLocations locations{path("program"), path("config"), {browserFolder()}};
        auto loaded = std::make_unique<kestrova::RegistryInit>(reporter, locations);
        loaded->load();
        return loaded;
    }

    QTemporaryDir root;
    kestrova::CollectingReporter reporter;
    std::unique_ptr<kestrova::RegistryInit> settings;
};
