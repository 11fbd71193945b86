#pragma once

#include <string>
#include <vector>

namespace kestrova::platform {

// The removable drives that are mounted: file systems whose block device (the disk of a partition)
// says it is removable in sysfs. A drive is named by its mount point, which stands for its root.
class RemovableDrives {
public:
    // Where the facts come from; tests point them at a mount table and a folder tree of their own.
    struct Sources {
        std::string mountInfo = "/proc/self/mountinfo";
        std::string sysfs = "/sys";
    };

    RemovableDrives() = default;
    explicit RemovableDrives(Sources sources) : sources_(std::move(sources)) {}

    // The mount points of the removable drives in the order they were mounted (the most recent
    // last), one for each device (the first of a device mounted more than once).
    std::vector<std::string> mountPoints() const;

    // Whether the block device major:minor, or failing that the device node `source`
    // ("/dev/sdb1"), is removable or a partition of a removable disk.
    bool isRemovable(unsigned major, unsigned minor, const std::string& source) const;

private:
    Sources sources_;
};

}  // namespace kestrova::platform
