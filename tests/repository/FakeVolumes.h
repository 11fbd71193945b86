#pragma once

#include "platform/VolumeInfo.h"

#include <filesystem>
#include <map>
#include <string>

namespace kestrova::test {

// Volumes by folder: a file is on the volume given for its folder; a folder without one has no
// readable volume.
class FakeVolumes : public platform::VolumeInfo {
public:
    void add(const std::string& folder, platform::VolumeIdentity volume) { volumes_[folder] = std::move(volume); }

    std::optional<platform::VolumeIdentity> volumeOf(const std::string& path) const override
    {
        const auto found = volumes_.find(std::filesystem::path(path).parent_path().string());
        if (found == volumes_.end())
            return std::nullopt;
        return found->second;
    }

private:
    std::map<std::string, platform::VolumeIdentity> volumes_;
};

}  // namespace kestrova::test
