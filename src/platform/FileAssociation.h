#pragma once

#include <string>

namespace kestrova::platform {

// One file type as the desktop knows it: a MIME type given to the files by their extension, and
// the program that opens them.
struct FileTypeDescription {
    std::string extension;        // without the dot: "kvf"
    std::string mimeType;         // "application/x-kestrova-repository"
    std::string description;      // what the desktop calls the type; empty: nothing
    std::string programPath;      // full path of the program, started as "<path>" <file>
    std::string applicationName;  // the program's name on the desktop
    std::string icon;             // the program's icon (file or theme name); empty: none
    std::string entryName;        // file name, without suffix, of the MIME package and the desktop entry
};

// Registers a file type with the user's desktop (shared-mime-info and desktop entries, in the
// user's data folder), so that opening such a file starts the program with it:
// - "<data>/mime/packages/<entry>.xml" gives the type to "*.<extension>";
// - "<data>/applications/<entry>.desktop" starts the program for the type;
// - update-mime-database and update-desktop-database refresh the desktop's caches, each when it
//   is installed;
// - "xdg-mime default" (xdg-utils) makes the program the type's default handler; without it
//   the files do not open with the program, so its absence is a failure.
class CGCFileTypeAccess {
public:
    static constexpr const char* RepositoryExtension = "kvf";
    static constexpr const char* RepositoryMimeType = "application/x-kestrova-repository";
    static constexpr const char* EntryName = "kestrova";
    // The picture that, beside the program, becomes its icon on the desktop.
    static constexpr const char* IconFileName = "kestrova.png";

    // Repository files, opened by the running program, registered in the user's data folder.
    CGCFileTypeAccess();
    CGCFileTypeAccess(FileTypeDescription type, std::string dataFolder);

    // Repository files (".kvf") opened by the program at `programPath`, with the icon beside it
    // when there is one.
    static FileTypeDescription repositoryFileType(const std::string& programPath);

    // Writes both files (again, the same way, when they exist) and runs the tools. True when the
    // files were written, xdg-mime ran and every tool that ran succeeded. Running it again leaves
    // the same files.
    bool Register() const;

    const FileTypeDescription& fileType() const { return type_; }
    std::string mimePackagePath() const;
    std::string desktopEntryPath() const;
    // The contents of the two files; the desktop entry is empty without a program.
    std::string mimePackageText() const;
    std::string desktopEntryText() const;

private:
    FileTypeDescription type_;
    std::string dataFolder_;
};

}  // namespace kestrova::platform
