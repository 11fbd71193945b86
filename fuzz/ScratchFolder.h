#pragma once

#include <string>
#include <string_view>

namespace kestrova::fuzz {

// A private folder for the files a target hands to code that reads from paths; made once per
// process and removed when it ends.
class ScratchFolder {
public:
    static const ScratchFolder& instance();

    // The path of `name` in the folder.
    std::string path(std::string_view name) const;
    // Writes `bytes` as the whole file `name` and returns its path.
    std::string write(std::string_view name, std::string_view bytes) const;

    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    ScratchFolder();
    ~ScratchFolder();

    std::string folder_;
};

// Stops the run with the fuzzer's crash report when a property of the code does not hold.
[[noreturn]] void failed(const char* what);
inline void expect(bool holds, const char* what)
{
    if (!holds)
        failed(what);
}

}  // namespace kestrova::fuzz
