/*
 * Manages the program's autostart desktop entry. Enable writes a fresh entry into the autostart
 * folder, disable deletes it, and isEnabled reads it back looking for the two keys that tell the
 * session to skip it. The folder and file paths are fixed at construction from the configuration
 * folder.
 */
#include "settings/AutostartEntry.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/DesktopEntryText.h"
#include "repository/FileIO.h"

namespace kestrova {

using platform::escapeStringValue;
using platform::quoteExecArgument;

namespace {

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

AutostartEntry::AutostartEntry(const std::string& configFolder)
    : folder_(configFolder + "/autostart"), path_(folder_ + "/" + FileName)
{
}

bool AutostartEntry::isEnabled() const
{
    const auto text = readWholeFile(path_);
    if (!text)
        return false;
    std::istringstream lines(*text);
    std::string line;
    bool inMainGroup = false;
    // Only keys inside the [Desktop Entry] group count; another group header switches checking off
    // until that group starts again. Example: "  Hidden = true" trims to key Hidden and value
    // true, which gives false.
    while (std::getline(lines, line)) {
        line = trimmed(line);
        if (!line.empty() && line[0] == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return false;
    }
    return true;
}

bool AutostartEntry::enable(const std::string& programPath) const
{
    std::error_code error;
    // The folder error is not checked; only the result of the write is returned.
    std::filesystem::create_directories(folder_, error);
    return writeFileAtomically(path_, desktopEntryText(programPath), 0644);
}

bool AutostartEntry::disable() const
{
    // A missing entry counts as removed, so disabling twice still returns true.
    return ::unlink(path_.c_str()) == 0 || errno == ENOENT;
}

std::string AutostartEntry::desktopEntryText(const std::string& programPath)
{
    const std::filesystem::path program(programPath);
    std::string text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=Kestrova\n";
    text += "Comment=Password manager\n";
    // The path is first quoted as an Exec argument, and that result is then escaped as a string
    // value.
    text += "Exec=" + escapeStringValue(quoteExecArgument(programPath)) + "\n";
    // Path makes the session start the program in its own folder.
    text += "Path=" + escapeStringValue(program.parent_path().string()) + "\n";
    text += "Icon=kestrova\n";
    text += "Terminal=false\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    return text;
}

}  // namespace kestrova
