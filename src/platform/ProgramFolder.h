#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova::platform {

// The folder of the running executable, where its companion files live (no trailing "/").
std::string programFolder();

// The data folders of an installed copy whose programs are in `programFolder`, in the order they
// are searched: the one of the same installation (the data folder relative to the programs' folder,
// which follows the copy when its whole tree is moved or installed under another root), then the
// one the build was configured to install into. Folders that do not exist are left out.
std::vector<std::string> installedDataFolders(const std::string& programFolder);

// Whether `programFolder` is the programs' folder of an installation: its data folder is there
// relative to it. A copy in a folder of its own (the build's bin/, a removable drive) is not.
bool isInstalledProgramFolder(const std::string& programFolder);

// The folder that holds the companion file `name` (word list, manual): the program's folder when
// the file is beside the program, otherwise the first installed data folder that has it, otherwise
// the program's folder (where the callers report it missing).
std::string companionFolder(const std::string& programFolder, std::string_view name);

}  // namespace kestrova::platform
