#pragma once

#include <string>

namespace kestrova {

// The program's entry in the desktop's autostart folder ("autostart/kestrova.desktop" under the
// user's configuration folder): while it is there, the session starts the program at log-in.
class AutostartEntry {
public:
    static constexpr const char* FileName = "kestrova.desktop";

    explicit AutostartEntry(const std::string& configFolder);

    const std::string& path() const { return path_; }

    // True when the entry can be read and the desktop has not been told to skip it
    // ("Hidden=true" or "X-GNOME-Autostart-enabled=false").
    bool isEnabled() const;

    // Writes an entry that starts `programPath` in its own folder. False when it cannot be written.
    bool enable(const std::string& programPath) const;

    // Removes the entry; true when it is gone afterwards.
    bool disable() const;

    // The text of the desktop entry that starts `programPath`.
    static std::string desktopEntryText(const std::string& programPath);

private:
    std::string folder_;
    std::string path_;
};

}  // namespace kestrova
