#pragma once

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace kestrova::test {

// The Italian marker library as the build makes it (lang/ beside bin/).
inline std::string builtMarkerLibrary()
{
    return std::string(KESTROVA_BIN_DIR) + "/../lang/libKestrovaDoziITA.so";
}

inline void copyBuiltMarkerLibraryTo(const std::string& folder)
{
    std::filesystem::copy_file(builtMarkerLibrary(), folder + "/libKestrovaDoziITA.so",
                               std::filesystem::copy_options::overwrite_existing);
}

// A program folder the process cannot write into. Permission bits do not stop root, so as root
// the folder is one "inside" a plain file, where nothing can ever be created.
inline std::string unwritableFolder(const TempDir& temp)
{
    if (::geteuid() == 0) {
        writeFile(temp.file("plain-file"), "not a folder");
        return temp.file("plain-file") + "/program";
    }
    const std::string folder = temp.file("read-only");
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0555);
    return folder;
}

}  // namespace kestrova::test
