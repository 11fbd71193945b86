#include "platform/RemovableDrives.h"

#include "platform/VolumeInfo.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

namespace kestrova::platform {

namespace fs = std::filesystem;

namespace {

// The sysfs folder of a block device, with links resolved; nothing when there is none.
std::optional<fs::path> deviceFolder(const fs::path& link)
{
    std::error_code error;
    fs::path folder = fs::canonical(link, error);
    if (error || !fs::is_directory(folder, error))
        return std::nullopt;
    return folder;
}

// A partition carries no "removable" flag of its own: its disk, the folder above, does.
bool flaggedRemovable(fs::path folder)
{
    std::error_code error;
    if (fs::exists(folder / "partition", error))
        folder = folder.parent_path();
    std::ifstream flag(folder / "removable");
    int removable = 0;
    return flag >> removable && removable == 1;
}

}  // namespace

bool RemovableDrives::isRemovable(unsigned major, unsigned minor, const std::string& source) const
{
    const fs::path sysfs(sources_.sysfs);
    auto folder = deviceFolder(sysfs / "dev/block" / (std::to_string(major) + ":" + std::to_string(minor)));
    // FUSE drivers (exFAT, NTFS) give their mounts an anonymous device: the source names the node.
    const std::string devicePrefix = "/dev/";
    if (!folder && source.rfind(devicePrefix, 0) == 0) {
        const std::string name = source.substr(devicePrefix.size());
        if (!name.empty() && name.find('/') == std::string::npos)
            folder = deviceFolder(sysfs / "class/block" / name);
    }
    return folder && flaggedRemovable(*folder);
}

std::vector<std::string> RemovableDrives::mountPoints() const
{
    std::vector<std::string> drives;
    std::set<std::pair<unsigned, unsigned>> seen;
    for (const MountEntry& mount : readMountInfo(sources_.mountInfo)) {
        if (!seen.insert({mount.major, mount.minor}).second)
            continue;
        if (isRemovable(mount.major, mount.minor, mount.source))
            drives.push_back(mount.mountPoint);
    }
    return drives;
}

}  // namespace kestrova::platform
