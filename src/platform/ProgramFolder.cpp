/*
 * Finds the running program's folder and the data folders that go with it, and picks where a
 * companion file lives: beside the program first, then each existing data folder in turn. The data
 * folder paths come from two build-time macros, one relative to the programs' folder and one
 * absolute.
 */
#include "platform/ProgramFolder.h"

#include <algorithm>
#include <filesystem>

namespace kestrova::platform {

namespace {

// Both are set by the build from the installation folders (GNUInstallDirs).
constexpr const char* DataFolderFromPrograms = KESTROVA_DATA_DIR_FROM_BIN;
constexpr const char* ConfiguredDataFolder = KESTROVA_DATA_DIR;

bool isFolder(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

std::filesystem::path sameInstallationDataFolder(const std::string& programFolder)
{
    // Normalising turns a path such as /usr/bin/../share/x into /usr/share/x. The duplicate check
    // in installedDataFolders can then match it against the configured folder.
    return (std::filesystem::path(programFolder) / DataFolderFromPrograms).lexically_normal();
}

}  // namespace

std::string programFolder()
{
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path().string();
    return executable.parent_path().string();
}

std::vector<std::string> installedDataFolders(const std::string& programFolder)
{
    std::vector<std::string> folders;
    for (const std::filesystem::path& folder :
         {sameInstallationDataFolder(programFolder), std::filesystem::path(ConfiguredDataFolder)}) {
        const std::string text = folder.string();
        if (isFolder(folder) && std::find(folders.begin(), folders.end(), text) == folders.end())
            folders.push_back(text);
    }
    return folders;
}

bool isInstalledProgramFolder(const std::string& programFolder)
{
    return !programFolder.empty() && isFolder(sameInstallationDataFolder(programFolder));
}

std::string companionFolder(const std::string& programFolder, std::string_view name)
{
    std::error_code error;
    // An empty programFolder is returned unchanged, without searching.
    if (programFolder.empty() || std::filesystem::exists(std::filesystem::path(programFolder) / name, error))
        return programFolder;
    for (const std::string& folder : installedDataFolders(programFolder)) {
        if (std::filesystem::exists(std::filesystem::path(folder) / name, error))
            return folder;
    }
    return programFolder;
}

}  // namespace kestrova::platform
