/*
 * Tests the volume helpers: Linux file system types mapped to Windows names, serials parsed from
 * volume ids, mount table lines parsed with their escapes, and SystemVolumeInfo turning a file
 * path into a VolumeIdentity. The FakeVolume fixture writes a mount table in which the temporary
 * folder is a mount of the device it really lives on, plus a folder for by-uuid links and an
 * optional blkid script, and each test picks the mount type and the sources of the id. The last
 * test runs against this machine and compares with findmnt when it is present.
 */
#include "platform/VolumeInfo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using kestrova::platform::parseMountInfo;
using kestrova::platform::serialFromVolumeId;
using kestrova::platform::SystemVolumeInfo;
using kestrova::platform::VolumeIdentity;
using kestrova::platform::windowsFileSystemName;
using kestrova::test::runCommand;
using kestrova::test::TempDir;
using kestrova::test::writeFile;
namespace fs = std::filesystem;

TEST(VolumeNames, LinuxTypesGetTheirWindowsNames)
{
    // Types with no Windows counterpart keep their Linux name; ntfs and ntfs3 both map to NTFS.
    const std::pair<const char*, const char*> cases[] = {
        {"vfat", "FAT32"}, {"exfat", "exFAT"}, {"ntfs", "NTFS"}, {"ntfs3", "NTFS"},
        {"ext4", "ext4"},  {"btrfs", "btrfs"}, {"tmpfs", "tmpfs"},
    };
    for (const auto& [linux, windows] : cases)
        EXPECT_EQ(windowsFileSystemName(linux), windows);
}

TEST(VolumeSerials, ComeFromTheVolumeIdAsWindowsReportsThem)
{
    // Worked cases: "ABCD-1234" drops the dash and reads as 0xABCD1234 in either case; the
    // 16-digit NTFS id keeps its last eight digits, 5E6F7081; a UUID gives its first eight digits;
    // empty or non-hex text gives nullopt.
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"ABCD-1234", 0xABCD1234u},  // FAT and exFAT: the whole 32-bit id
        {"abcd-1234", 0xABCD1234u},
        {"0000-0001", 1u},
        {"1A2B3C4D5E6F7081", 0x5E6F7081u},                      // NTFS: the low half of the 64-bit serial
        {"0b3f5c1e-8a2d-4c6b-9e1f-2a3b4c5d6e7f", 0x0B3F5C1Eu},  // other UUIDs: their first 32 bits
        {"", std::nullopt},
        {"not-hex!", std::nullopt},
    };
    for (const auto& [id, serial] : cases)
        EXPECT_EQ(serialFromVolumeId(id), serial) << id;
}

TEST(MountTable, LinesAreParsedWithTheirEscapes)
{
    // Five lines but three mounts: the line without fields and the one with device "x:y" are
    // dropped. The optional fields "shared:301 master:1" before the "-" are skipped, type and
    // source come after it, and "\040" becomes a blank.
    const auto mounts = parseMountInfo(
        "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "61 28 8:17 / /media/ann/MY\\040STICK rw,nosuid shared:301 master:1 - vfat /dev/sdb1 rw,fmask=0022\n"
        "62 28 8:33 / /media/ann/win rw - fuseblk /dev/sdc1 rw,user_id=0\n"
        "not a mount line\n"
        "63 28 x:y / /bad rw - ext4 /dev/x rw\n");
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[0].type, "ext4");
    EXPECT_EQ(mounts[1].major, 8u);
    EXPECT_EQ(mounts[1].minor, 17u);
    EXPECT_EQ(mounts[1].mountPoint, "/media/ann/MY STICK");
    EXPECT_EQ(mounts[1].type, "vfat");
    EXPECT_EQ(mounts[1].source, "/dev/sdb1");
    EXPECT_EQ(mounts[2].type, "fuseblk");
}

namespace {

// A made-up mount table in which the temporary folder is a mount of its own device, with the
// given type and source, above a root of another device.
class FakeVolume : public ::testing::Test {
protected:
    FakeVolume()
    {
        // The real major:minor of the temporary folder goes into the made-up table, so the mount
        // line names the device the folder actually lives on rather than the root's 4095:4095.
        struct stat info {};
        EXPECT_EQ(::stat(dir.path().c_str(), &info), 0);
        device = std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
        fs::create_directory(links);
        // The empty file "device" is the mount's source, and the by-uuid links are matched against
        // it.
        writeFile(dir.file("device"), "");
        writeFile(dir.file("blkid"), "#!/bin/sh\n"
                                     "case \"$4\" in\n"
                                     "  UUID) echo 1A2B3C4D5E6F7081 ;;\n"
                                     "  TYPE) echo ntfs ;;\n"
                                     "esac\n");
        fs::permissions(dir.file("blkid"), fs::perms::owner_all);
    }

    // An empty blkid path means there is no program to ask, so only the links can give an id.
    SystemVolumeInfo port(const std::string& type, bool withBlkid = false)
    {
        writeFile(dir.file("mountinfo"), "1 0 4095:4095 / / rw - ext4 /dev/other rw\n"
                                         "2 1 " + device + " / " + dir.path() + " rw - " + type + " " +
                                             dir.file("device") + " rw\n");
        return SystemVolumeInfo({dir.file("mountinfo"), links, withBlkid ? dir.file("blkid") : ""});
    }

    TempDir dir;
    std::string links = dir.file("by-uuid");
    std::string device;
};

}  // namespace

TEST_F(FakeVolume, IdComesFromTheUdevLinkOfTheMountedDevice)
{
    fs::create_symlink(dir.file("device"), links + "/ABCD-1234");
    // This link points to another file, so its name must not become the serial.
    fs::create_symlink(dir.file("elsewhere"), links + "/1111-2222");
    // The file does not exist yet; the identity comes from its folder's mount.
    const auto volume = port("vfat").volumeOf(dir.file("family.pkf"));  // not written yet: its folder counts
    ASSERT_TRUE(volume);
    // vfat is reported as FAT32, the serial is the name of the matching link, and the mount point
    // is the temporary folder.
    EXPECT_EQ(*volume, (VolumeIdentity{"FAT32", 0xABCD1234u, dir.path()}));
}

TEST_F(FakeVolume, FuseMountsAndMissingLinksAskBlkid)
{
    writeFile(dir.file("family.pkf"), "x");
    // No links exist here and fuseblk does not name the real file system, so both the name (ntfs
    // to NTFS) and the serial (low half 0x5E6F7081) come from the script.
    const auto volume = port("fuseblk", true).volumeOf(dir.file("family.pkf"));
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->fileSystemName, "NTFS");
    EXPECT_EQ(volume->serial, 0x5E6F7081u);
}

// With no link and no blkid an identity is still returned, and two files in the same folder get
// equal identities.
TEST_F(FakeVolume, WithoutAnIdTheSerialIsStillStable)
{
    const auto port = this->port("ext4");
    const auto first = port.volumeOf(dir.file("a.pkf"));
    const auto second = port.volumeOf(dir.file("b.pkf"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->fileSystemName, "ext4");
    EXPECT_EQ(first, second);
}

TEST_F(FakeVolume, UnknownPlacesHaveNoVolume)
{
    // A missing folder, an empty path and a missing mount table each give no volume.
    EXPECT_FALSE(port("vfat").volumeOf(dir.file("no-folder/a.pkf")));
    EXPECT_FALSE(port("vfat").volumeOf(""));
    EXPECT_FALSE(SystemVolumeInfo({dir.file("no-mountinfo"), links, ""}).volumeOf(dir.file("a.pkf")));
}

TEST(SystemVolume, ReportsTheVolumeOfTheFileOnThisMachine)
{
    TempDir dir;
    writeFile(dir.file("a.pkf"), "x");
    const auto& port = kestrova::platform::systemVolumeInfo();
    const auto volume = port.volumeOf(dir.file("a.pkf"));
    ASSERT_TRUE(volume);
    EXPECT_FALSE(volume->fileSystemName.empty());
    EXPECT_EQ(port.volumeOf(dir.file("a.pkf")), volume);
    EXPECT_EQ(port.volumeOf(dir.file("not-yet.pkf")), volume);

    // Compared with what util-linux's findmnt says of the same place, when it is there.
    int status = 0;
    // -n drops the header, -r prints raw fields and -T finds the mount holding the path; a nonzero
    // status skips the comparison.
    const std::string facts = runCommand("findmnt -n -r -o FSTYPE,TARGET,UUID -T '" + dir.path() + "'", "", status);
    if (status != 0)
        GTEST_SKIP() << "findmnt is not available";
    std::istringstream words(facts);
    std::string type, target, uuid;
    words >> type >> target >> uuid;
    // For FUSE mounts findmnt reports the driver type, while volumeOf reports the file system's
    // own name, so the types are not compared.
    if (type != "fuseblk") {
        EXPECT_EQ(volume->fileSystemName, windowsFileSystemName(type));
    }
    std::string decodedTarget;  // findmnt -r writes blanks as \x20
    // Decodes "\xHH": in "a\x20b" the backslash at index 1 yields character 0x20, i += 3 and the
    // loop's ++ skip all four characters; i + 3 < size makes sure both hex digits are present.
    for (size_t i = 0; i < target.size(); ++i) {
        if (target.compare(i, 2, "\\x") == 0 && i + 3 < target.size()) {
            decodedTarget += static_cast<char>(std::stoi(target.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            decodedTarget += target[i];
        }
    }
    EXPECT_EQ(volume->mountPoint, decodedTarget);
    // A missing or non-hex UUID field gives nullopt, and the serial is then left unchecked.
    if (serialFromVolumeId(uuid)) {
        EXPECT_EQ(volume->serial, *serialFromVolumeId(uuid));
    }
}
