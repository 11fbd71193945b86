#pragma once

#include <optional>
#include <string>

namespace kestrova {

// The settings file of a copy that runs from its own folder (a removable drive): a Windows
// profile file whose values all live in the section "Options". Every call reads or rewrites the
// file itself, so two objects on the same file always agree.
class CIni {
public:
    static constexpr const char* Section = "Options";

    explicit CIni(std::string path);
    virtual ~CIni() = default;

    const std::string& path() const { return path_; }

    // The value's text; `defaultValue` when the key (or the file) is missing. An empty value is "".
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;

    // The decimal value of at most the first 64 bytes of the text, parsed as an unsigned number
    // ("-1" wraps round to -1, text without digits gives 0); an empty or missing value gives the
    // default.
    int GetInt(const std::string& key, int defaultValue) const;

    // True for "true" and "yes" in any case and for any text whose number (as in GetInt) is not
    // zero; an empty or missing value gives the default.
    bool GetBool(const std::string& key, bool defaultValue) const;

    // Store the value, creating the file and the section when needed; the file is replaced
    // atomically. A null value is written as "". False when the file cannot be written or the
    // value holds a line break (which a profile line cannot carry).
    bool WriteString(const std::string& key, const std::string& value);
    bool WriteString(const std::string& key, const char* value);

    // Writes the value as signed decimal.
    bool WriteInt(const std::string& key, int value);

private:
    std::optional<std::string> rawValue(const std::string& key) const;

    std::string path_;
};

// The name of the settings file beside the program.
inline constexpr const char* IniFileName = "kestrovaplus.ini";

// The settings file in `folder`: an existing file whose name is "kestrovaplus.ini" in any mix of
// capitals, as the file system of a Windows copy would treat it; nothing when there is none.
std::optional<std::string> findIniFile(const std::string& folder);

// The existing settings file in `folder`, or the path at which a new one is made.
std::string iniFilePath(const std::string& folder);

}  // namespace kestrova
