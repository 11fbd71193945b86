#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova::dozi {

inline constexpr std::string_view HostName = "tolvanesoft.kestrova_dozi";
inline constexpr std::string_view ChromiumOrigin = "chrome-extension://dnijlmlkpaknldhgkmakfkihknofjhje/";
inline constexpr std::string_view FirefoxAddonId = "kestrova-dozi@tolvanesoft";

enum class Caller {
    Chromium,  // first argument: the calling extension's origin (a window handle may follow)
    Firefox,   // arguments: the path of our host manifest, then the add-on id
    Unknown,   // anything else: not our extension, not a browser
};

// Who started the host, from its arguments (without the program name).
Caller identifyCaller(const std::vector<std::string>& arguments);

}  // namespace kestrova::dozi
