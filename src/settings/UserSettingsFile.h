#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The per-user settings file of an installed copy; it plays the part of a registry key whose
// values are 32-bit numbers or strings. One value per line:
//
//     NumBackups=5
//     FilePath="/home/user/Passwords.kvf"
//
// A number is a decimal integer that fits in 32 bits (written signed); a string is enclosed in
// double quotes, with \\, \", \n and \r escaped. Names compare without regard to ASCII case.
// Blank lines, lines starting with "#" and values of other names are kept when the file is
// rewritten; changed values keep their line, new ones are added at the end.
class UserSettingsFile {
public:
    // The file's text; nothing when it does not exist or cannot be read (the key cannot be opened).
    static std::optional<UserSettingsFile> open(const std::string& path);

    // A new, empty file that exists only in memory until it is saved.
    static UserSettingsFile create(const std::string& path);

    const std::string& path() const { return path_; }

    // A value of the wrong kind counts as missing, as a registry value of another type would.
    std::optional<std::uint32_t> readNumber(std::string_view name) const;
    std::optional<std::string> readString(std::string_view name) const;

    void setNumber(std::string_view name, std::int32_t value);
    void setString(std::string_view name, std::string_view value);

    std::string text() const;

    // Replaces the file atomically (owner-only permissions); false when it cannot be written.
    bool save() const;

private:
    UserSettingsFile(std::string path, std::string_view text);

    std::optional<std::string> rawValue(std::string_view name) const;
    void setRawValue(std::string_view name, std::string rawValue);

    std::string path_;
    std::vector<std::string> lines_;
};

}  // namespace kestrova
