#include "platform/VolumeInfo.h"

#include "platform/RunProgram.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace kestrova::platform {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The mount table writes blanks, tabs, newlines and backslashes in paths as \ooo.
std::string decodeOctalEscapes(const std::string& field)
{
    std::string decoded;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                decoded += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        decoded += field[i];
    }
    return decoded;
}

bool isUnder(const std::string& path, const std::string& mountPoint)
{
    if (mountPoint == "/")
        return true;
    return path == mountPoint || (path.size() > mountPoint.size() && path.compare(0, mountPoint.size(), mountPoint) == 0 &&
                                  path[mountPoint.size()] == '/');
}

// The mount of the device `device` that holds `path`: among the mounts of that device the one
// with the longest mount point above the path (bind mounts show one device several times); when
// the device is not in the table (some file systems give files a device of their own), the
// mount with the longest mount point above the path.
std::optional<MountEntry> findMount(const std::vector<MountEntry>& mounts, dev_t device, const std::string& path)
{
    const MountEntry* best = nullptr;
    const MountEntry* bestOfDevice = nullptr;
    const MountEntry* anyOfDevice = nullptr;
    for (const MountEntry& mount : mounts) {
        const bool sameDevice = makedev(mount.major, mount.minor) == device;
        if (sameDevice && !anyOfDevice)
            anyOfDevice = &mount;
        if (!isUnder(path, mount.mountPoint))
            continue;
        if (!best || mount.mountPoint.size() >= best->mountPoint.size())
            best = &mount;
        if (sameDevice && (!bestOfDevice || mount.mountPoint.size() >= bestOfDevice->mountPoint.size()))
            bestOfDevice = &mount;
    }
    if (bestOfDevice)
        return *bestOfDevice;
    if (anyOfDevice)
        return *anyOfDevice;
    if (best)
        return *best;
    return std::nullopt;
}

// The block device node of a mount: its source when that is an existing absolute path, else
// the node the kernel names for its device number.
std::string devicePathOf(const MountEntry& mount)
{
    std::error_code error;
    if (!mount.source.empty() && mount.source[0] == '/' && fs::exists(mount.source, error))
        return mount.source;
    const auto uevent =
        readText("/sys/dev/block/" + std::to_string(mount.major) + ":" + std::to_string(mount.minor) + "/uevent");
    if (uevent) {
        std::istringstream lines(*uevent);
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("DEVNAME=", 0) == 0)
                return "/dev/" + line.substr(8);
    }
    return "";
}

// The volume id of the device from the udev links "<id> -> ../../sdb1".
std::string idFromLinks(const std::string& folder, const std::string& devicePath, dev_t device)
{
    std::error_code error;
    const fs::path wanted = devicePath.empty() ? fs::path() : fs::canonical(devicePath, error);
    if (error)
        error.clear();
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code linkError;
        const fs::path target = fs::canonical(it->path(), linkError);
        if (linkError)
            continue;
        struct stat info {};
        const bool sameNode = !wanted.empty() && target == wanted;
        const bool sameDevice = ::stat(target.c_str(), &info) == 0 && S_ISBLK(info.st_mode) && info.st_rdev == device;
        if (sameNode || sameDevice)
            return it->path().filename().string();
    }
    return "";
}

// One tag of a device as blkid reports it ("UUID", "TYPE"); "" when unknown.
std::string blkidValue(const std::string& blkid, const std::string& tag, const std::string& devicePath)
{
    if (blkid.empty() || devicePath.empty())
        return "";
    const ProgramRun run = runProgram({blkid, "-o", "value", "-s", tag, devicePath});
    if (!run.succeeded())
        return "";
    return run.output.substr(0, run.output.find('\n'));
}

// A serial from the file system's own id, for volumes without a volume id.
std::uint32_t serialFromFileSystemId(const std::string& path)
{
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0)
        return 0;
    std::uint32_t halves[2] = {0, 0};
    static_assert(sizeof(info.f_fsid) == sizeof(halves));
    std::memcpy(halves, &info.f_fsid, sizeof(halves));
    return halves[0] ^ halves[1];
}

}  // namespace

std::vector<MountEntry> parseMountInfo(const std::string& text)
{
    // id parent major:minor root mount-point options [optional fields...] - type source super-options
    std::vector<MountEntry> mounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;)
            fields.push_back(word);
        size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-")
            ++separator;
        if (fields.size() < 5 || separator + 2 >= fields.size())
            continue;
        const std::string& device = fields[2];
        const size_t colon = device.find(':');
        if (colon == std::string::npos)
            continue;
        MountEntry mount;
        const auto majorEnd = device.data() + colon;
        const auto minorEnd = device.data() + device.size();
        if (std::from_chars(device.data(), majorEnd, mount.major).ptr != majorEnd ||
            std::from_chars(majorEnd + 1, minorEnd, mount.minor).ptr != minorEnd)
            continue;
        mount.mountPoint = decodeOctalEscapes(fields[4]);
        mount.type = fields[separator + 1];
        mount.source = decodeOctalEscapes(fields[separator + 2]);
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

std::vector<MountEntry> readMountInfo(const std::string& path)
{
    const auto table = readText(path);
    return table ? parseMountInfo(*table) : std::vector<MountEntry>{};
}

std::string windowsFileSystemName(const std::string& type)
{
    if (type == "vfat")
        return "FAT32";
    if (type == "exfat")
        return "exFAT";
    if (type == "ntfs" || type == "ntfs3")
        return "NTFS";
    return type;
}

std::optional<std::uint32_t> serialFromVolumeId(const std::string& id)
{
    std::string digits;
    for (char c : id)
        if (c != '-')
            digits += c;
    if (digits.empty() || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    // FAT and exFAT: the whole id; NTFS: the low half of the 64-bit serial; others: the start.
    std::string chosen = digits.size() == 16 ? digits.substr(8) : digits.substr(0, 8);
    std::uint32_t serial = 0;
    std::from_chars(chosen.data(), chosen.data() + chosen.size(), serial, 16);
    return serial;
}

std::optional<VolumeIdentity> SystemVolumeInfo::volumeOf(const std::string& path) const
{
    if (path.empty())
        return std::nullopt;
    std::string existing = path;
    struct stat info {};
    if (::stat(existing.c_str(), &info) != 0) {
        existing = fs::path(path).parent_path().string();
        if (existing.empty())
            existing = ".";
        if (::stat(existing.c_str(), &info) != 0)
            return std::nullopt;
    }
    std::error_code error;
    const std::string canonical = fs::weakly_canonical(fs::absolute(existing, error), error).string();

    const auto mount = findMount(readMountInfo(sources_.mountInfo), info.st_dev, canonical);
    if (!mount)
        return std::nullopt;

    const std::string devicePath = devicePathOf(*mount);
    std::string type = mount->type;
    // FUSE drivers (ntfs-3g, exfat-fuse) mount as "fuseblk" or "fuse.<name>": the device says what it holds.
    if (type == "fuseblk" || type.rfind("fuse.", 0) == 0) {
        const std::string probed = blkidValue(sources_.blkid, "TYPE", devicePath);
        if (!probed.empty())
            type = probed;
        else if (type.rfind("fuse.", 0) == 0)
            type = type.substr(5);
    }

    VolumeIdentity volume;
    volume.fileSystemName = windowsFileSystemName(type);
    volume.mountPoint = mount->mountPoint;

    const dev_t device = makedev(mount->major, mount->minor);
    std::string id = idFromLinks(sources_.uuidFolder, devicePath, device);
    if (id.empty())
        id = blkidValue(sources_.blkid, "UUID", devicePath);
    const auto serial = serialFromVolumeId(id);
    volume.serial = serial ? *serial : serialFromFileSystemId(existing);
    return volume;
}

const VolumeInfo& systemVolumeInfo()
{
    static const SystemVolumeInfo port;
    return port;
}

}  // namespace kestrova::platform
