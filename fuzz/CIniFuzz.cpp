// The settings file of a copy that runs from its own folder, read as the program reads it and then
// changed as the program changes it.
#include "ScratchFolder.h"

#include "settings/CIni.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <strings.h>

using namespace kestrova;

namespace {

// Names the program stores, and names that only differ from them in case.
constexpr std::array<const char*, 6> Keys{"AskPassphraseTime", "FilePath", "BackupPath", "NumBackups",
                                          "filepath", "EncryptionType"};
// Values that must survive the file's quoting and trimming.
constexpr std::array<const char*, 8> Values{"",        "3",     " padded ", "'quoted'",
                                            "\"both'", "a = b", "[Options]", "; not a comment"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CIni ini(fuzz::ScratchFolder::instance().write(IniFileName, bytes));
    std::array<std::string, Keys.size()> before;
    for (std::size_t k = 0; k < Keys.size(); ++k) {
        before[k] = ini.GetString(Keys[k], "(missing)");
        ini.GetInt(Keys[k], 7);
        ini.GetBool(Keys[k], true);
    }

    // One write per input, the key and value picked by the input's size: the value reads back as
    // written and no other key changes.
    const std::size_t written = size % (Keys.size() - 2);
    const char* value = Values[(size / Keys.size()) % Values.size()];
    fuzz::expect(ini.WriteString(Keys[written], value), "a value is written");
    fuzz::expect(ini.GetString(Keys[written]) == value, "a written value reads back");
    for (std::size_t k = 0; k < Keys.size(); ++k) {
        if (::strcasecmp(Keys[k], Keys[written]) != 0)
            fuzz::expect(ini.GetString(Keys[k], "(missing)") == before[k], "writing one key leaves the others");
    }
    return 0;
}
