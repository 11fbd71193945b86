/*
 * Registers a file type with the user's desktop. It builds a shared-mime-info package and a
 * desktop entry from a FileTypeDescription, writes both under the data folder, then runs the cache
 * tools and the default-handler tool. The default constructor describes repository files opened by
 * the running executable, which it finds through /proc/self/exe.
 */
#include "platform/FileAssociation.h"

#include "platform/DesktopEntryText.h"
#include "platform/RunProgram.h"
#include "platform/UserConfigFolder.h"

#include <filesystem>
#include <fstream>

namespace kestrova::platform {

namespace fs = std::filesystem;

namespace {

// Escapes the characters that would end a double-quoted attribute or start markup, since the text
// goes into attributes and element content.
std::string xmlEscaped(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string runningProgramPath()
{
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // Empty when the link cannot be read; desktopEntryText then yields nothing, and Register
    // fails.
    return error ? std::string() : executable.string();
}

bool writeWholeFile(const std::string& path, const std::string& text)
{
    std::error_code error;
    // An error here is not returned: the result rests on the stream alone, so a missing folder
    // shows up as a failed write.
    fs::create_directories(fs::path(path).parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // The stream is tested after close, so a failure while flushing also counts.
    return static_cast<bool>(out);
}

// Runs an installed tool; a tool that is not installed is passed over.
bool runIfInstalled(const std::vector<std::string>& arguments)
{
    const ProgramRun run = runProgram(arguments);
    // started is false when the program could not be found or started, so a missing tool counts as
    // success here.
    return !run.started || run.exitCode == 0;
}

// Runs a tool the job cannot do without; a tool that is not installed is a failure.
bool runRequired(const std::vector<std::string>& arguments)
{
    return runProgram(arguments).succeeded();
}

}  // namespace

CGCFileTypeAccess::CGCFileTypeAccess() : CGCFileTypeAccess(repositoryFileType(runningProgramPath()), userDataFolder())
{
}

CGCFileTypeAccess::CGCFileTypeAccess(FileTypeDescription type, std::string dataFolder)
    : type_(std::move(type)), dataFolder_(std::move(dataFolder))
{
}

FileTypeDescription CGCFileTypeAccess::repositoryFileType(const std::string& programPath)
{
    FileTypeDescription type;
    type.extension = RepositoryExtension;
    type.mimeType = RepositoryMimeType;
    type.programPath = programPath;
    type.applicationName = "Kestrova";
    type.entryName = EntryName;
    std::error_code error;
    // The icon is looked up beside the executable; without that file the entry gets no Icon line.
    const fs::path icon = fs::path(programPath).parent_path() / IconFileName;
    if (fs::is_regular_file(icon, error))
        type.icon = icon.string();
    return type;
}

std::string CGCFileTypeAccess::mimePackagePath() const
{
    return dataFolder_ + "/mime/packages/" + type_.entryName + ".xml";
}

std::string CGCFileTypeAccess::desktopEntryPath() const
{
    return dataFolder_ + "/applications/" + type_.entryName + ".desktop";
}

std::string CGCFileTypeAccess::mimePackageText() const
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"" + xmlEscaped(type_.mimeType) + "\">\n";
    if (!type_.description.empty())
        text += "    <comment>" + xmlEscaped(type_.description) + "</comment>\n";
    text += "    <glob pattern=\"*." + xmlEscaped(type_.extension) + "\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n";
    return text;
}

std::string CGCFileTypeAccess::desktopEntryText() const
{
    if (type_.programPath.empty())
        return "";
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=" + escapeStringValue(type_.applicationName) + "\n"
                       "Exec=" + escapeStringValue(quoteExecArgument(type_.programPath)) + " %f\n";
    if (!type_.icon.empty())
        text += "Icon=" + escapeStringValue(type_.icon) + "\n";
    text += "MimeType=" + escapeStringValue(type_.mimeType) + ";\n"
            "Terminal=false\n";
    return text;
}

bool CGCFileTypeAccess::Register() const
{
    const std::string package = mimePackageText();
    const std::string entry = desktopEntryText();
    // Without a program path the entry is empty and nothing is written.
    if (package.empty() || entry.empty())
        return false;
    if (!writeWholeFile(mimePackagePath(), package) || !writeWholeFile(desktopEntryPath(), entry))
        return false;

    // Every tool runs, even after one has failed: each does its own part of the job.
    bool succeeded = runIfInstalled({"update-mime-database", dataFolder_ + "/mime"});
    succeeded = runIfInstalled({"update-desktop-database", dataFolder_ + "/applications"}) && succeeded;
    // The call sits left of the && so it always runs. Unlike the two cache tools, xdg-mime must be
    // installed for this step to succeed.
    succeeded = runRequired({"xdg-mime", "default", type_.entryName + ".desktop", type_.mimeType}) && succeeded;
    return succeeded;
}

}  // namespace kestrova::platform
