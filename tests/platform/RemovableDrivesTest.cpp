// Removable drives from a made-up mount table and a folder tree standing for /sys: disks and
// partitions flagged removable (or not), mounts of FUSE drivers found through their device node,
// the order of the mounts and devices mounted twice.
#include "platform/RemovableDrives.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using kestrova::platform::RemovableDrives;
using kestrova::test::TempDir;
using kestrova::test::writeFile;
namespace fs = std::filesystem;

namespace {

// A sysfs tree laid out as the kernel does: the disks and their partitions under
// devices/.../block, reached through the links of dev/block/<major>:<minor> and class/block/<name>.
class FakeSysfs : public ::testing::Test {
protected:
    FakeSysfs()
    {
        addDisk("vda", "254:0", false, {{"vda1", "254:1"}});
        addDisk("sdb", "8:16", true, {{"sdb1", "8:17"}, {"sdb2", "8:18"}});
        addDisk("sdc", "8:32", true, {});  // a file system on the whole disk
        addDisk("sdd", "8:48", false, {{"sdd1", "8:49"}});  // a fixed USB hard disk
    }

    void addDisk(const std::string& disk, const std::string& number, bool removable,
                 const std::vector<std::pair<std::string, std::string>>& partitions)
    {
        const fs::path folder = fs::path(sysfs) / "devices/pci0000:00/usb1/block" / disk;
        fs::create_directories(folder);
        writeFile((folder / "removable").string(), removable ? "1\n" : "0\n");
        link(folder, number, disk);
        for (const auto& [name, partitionNumber] : partitions) {
            fs::create_directories(folder / name);
            writeFile((folder / name / "partition").string(), "1\n");
            link(folder / name, partitionNumber, name);
        }
    }

    void link(const fs::path& folder, const std::string& number, const std::string& name)
    {
        fs::create_directories(fs::path(sysfs) / "dev/block");
        fs::create_directories(fs::path(sysfs) / "class/block");
        fs::create_directory_symlink(folder, fs::path(sysfs) / "dev/block" / number);
        fs::create_directory_symlink(folder, fs::path(sysfs) / "class/block" / name);
    }

    std::vector<std::string> drives(const std::string& mountTable)
    {
        writeFile(dir.file("mountinfo"), mountTable);
        return RemovableDrives({dir.file("mountinfo"), sysfs}).mountPoints();
    }

    TempDir dir;
    std::string sysfs = dir.file("sys");
};

}  // namespace

TEST_F(FakeSysfs, RemovableDisksAndTheirPartitionsAreDrivesInMountOrder)
{
    const auto found = drives(
        "21 1 254:1 / / rw - ext4 /dev/vda1 rw\n"
        "22 21 0:21 / /proc rw - proc proc rw\n"
        "61 21 8:18 / /media/ann/BACKUP rw - ext4 /dev/sdb2 rw\n"
        "62 21 8:49 / /media/ann/BIGDISK rw - ext4 /dev/sdd1 rw\n"
        "63 21 8:32 / /media/ann/MY\\040STICK rw,nosuid - vfat /dev/sdc rw\n"
        "64 21 8:17 / /media/ann/CARD rw - vfat /dev/sdb1 rw\n");
    EXPECT_EQ(found, (std::vector<std::string>{"/media/ann/BACKUP", "/media/ann/MY STICK", "/media/ann/CARD"}));
}

TEST_F(FakeSysfs, FuseMountsAreFoundThroughTheirDeviceNode)
{
    const auto found = drives(
        "21 1 254:1 / / rw - ext4 /dev/vda1 rw\n"
        "70 21 0:52 / /media/ann/WIN rw - fuseblk /dev/sdb1 rw,user_id=0\n"
        "71 21 0:53 / /media/ann/FIXED rw - fuseblk /dev/sdd1 rw,user_id=0\n"
        "72 21 0:54 / /run/user/1000/doc rw - fuse.portal portal rw\n"
        "73 21 0:55 / /mnt/odd rw - fuseblk /dev/../sdb1 rw\n");
    EXPECT_EQ(found, (std::vector<std::string>{"/media/ann/WIN"}));
}

TEST_F(FakeSysfs, ADeviceMountedTwiceIsOneDriveAtItsFirstMountPoint)
{
    const auto found = drives(
        "64 21 8:17 / /media/ann/CARD rw - vfat /dev/sdb1 rw\n"
        "65 21 8:17 /photos /home/ann/photos rw - vfat /dev/sdb1 rw\n");
    EXPECT_EQ(found, (std::vector<std::string>{"/media/ann/CARD"}));
}

TEST_F(FakeSysfs, NothingIsFoundWithoutTheFacts)
{
    EXPECT_TRUE(drives("").empty());
    EXPECT_TRUE(RemovableDrives({dir.file("no-mountinfo"), sysfs}).mountPoints().empty());
    writeFile(dir.file("mountinfo"), "64 21 8:17 / /media/ann/CARD rw - vfat /dev/sdb1 rw\n");
    EXPECT_TRUE(RemovableDrives({dir.file("mountinfo"), dir.file("no-sys")}).mountPoints().empty());
    // A flag that is neither 0 nor 1 does not make a drive.
    writeFile(sysfs + "/devices/pci0000:00/usb1/block/sdb/removable", "yes\n");
    EXPECT_TRUE(drives("64 21 8:17 / /media/ann/CARD rw - vfat /dev/sdb1 rw\n").empty());
}

TEST(SystemRemovableDrives, AreMountedFileSystemsOfThisMachine)
{
    // Whatever this machine has: each drive found is a mounted folder.
    for (const std::string& drive : RemovableDrives().mountPoints())
        EXPECT_TRUE(fs::is_directory(drive)) << drive;
}
