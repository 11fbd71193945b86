// A text model file that the user imports ("Repository Model" import).
#include "ScratchFolder.h"

#include "repository/PasswordMap.h"
#include "repository/TextModel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fuzz::ScratchFolder& scratch = fuzz::ScratchFolder::instance();
    const std::string model = scratch.write("model.txt", bytes);

    PasswordMap repository(scratch.path("repository.vlt"));
    repository.setPassphrase("passphrase");
    if (!repository.importTextModel(model))
        return 0;
    for (const std::string& name : repository.names())
        repository.getApplication(name);
    repository.groupTree();

    // Labels in the data are not escaped, so a model of an odd repository need not import again
    // as the same one; writing it must work all the same.
    fuzz::expect(repository.exportTextModel(scratch.path("exported.txt")), "an imported repository exports its model");
    return 0;
}
