#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {

// What identifies the volume (file system) that holds a file: its file-system name as Windows
// reports it ("FAT32", "exFAT", "NTFS"; other types keep their own name, e.g. "ext4") and its
// 32-bit volume serial, so that a file bound to a removable drive on one system matches on the
// other. The mount point is only for telling the user where the volume is.
struct VolumeIdentity {
    std::string fileSystemName;
    std::uint32_t serial = 0;
    std::string mountPoint;

    bool operator==(const VolumeIdentity&) const = default;
};

// Looks up the volume of a path. Tests give a fake one.
class VolumeInfo {
public:
    virtual ~VolumeInfo() = default;
    // The volume holding `path`; a path that does not exist yet (a file about to be written) is
    // looked up through its folder. Nothing when the volume cannot be determined.
    virtual std::optional<VolumeIdentity> volumeOf(const std::string& path) const = 0;
};

// The volume as this system sees it: the mount of the file's device in the mount table, the
// file-system type of that mount, and the volume id of its block device (from the udev links
// in /dev/disk/by-uuid, else from `blkid`). A volume without an id gets a serial from the file
// system's own id (statfs), or 0.
class SystemVolumeInfo : public VolumeInfo {
public:
    // Where the facts come from; tests point them at files of their own.
    struct Sources {
        std::string mountInfo = "/proc/self/mountinfo";
        std::string uuidFolder = "/dev/disk/by-uuid";
        std::string blkid = "blkid";
    };

    SystemVolumeInfo() = default;
    explicit SystemVolumeInfo(Sources sources) : sources_(std::move(sources)) {}

    std::optional<VolumeIdentity> volumeOf(const std::string& path) const override;

private:
    Sources sources_;
};

// The port the program uses.
const VolumeInfo& systemVolumeInfo();

// One line of the mount table (/proc/<pid>/mountinfo), with the octal escapes decoded.
struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string mountPoint;
    std::string type;
    std::string source;
};
std::vector<MountEntry> parseMountInfo(const std::string& text);
// The mount table in the file `path` (normally /proc/self/mountinfo); empty when it cannot be read.
std::vector<MountEntry> readMountInfo(const std::string& path);

// The Windows name of a Linux file-system type: vfat -> FAT32, exfat -> exFAT, ntfs and
// ntfs3 -> NTFS; any other type keeps its name.
std::string windowsFileSystemName(const std::string& type);

// The volume serial that Windows reports for a volume id as blkid prints it: the 8 hex digits
// of a FAT or exFAT id ("ABCD-1234" -> 0xABCD1234), the low 32 bits of the 64-bit NTFS serial
// (16 hex digits), and for longer ids (UUIDs of other file systems) their first 32 bits.
// Nothing when the id is not hexadecimal.
std::optional<std::uint32_t> serialFromVolumeId(const std::string& id);

}  // namespace kestrova::platform
