// A PassKey file: the first byte of an input says whether the rest is the file as stored (its
// decryption is tried) or the plaintext of a PassKey (encrypted with the PassKey passphrase first,
// so that what the decrypted file is parsed with sees every byte).
#include "ScratchFolder.h"

#include "platform/VolumeInfo.h"
#include "repository/Encrypt.h"
#include "repository/PassKey.h"
#include "repository/XChaChaForm.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace kestrova;

namespace {

// Every file lies on one removable drive.
class OneVolume : public platform::VolumeInfo {
public:
    std::optional<platform::VolumeIdentity> volumeOf(const std::string&) const override
    {
        return platform::VolumeIdentity{"FAT32", 0xABCD1234u, "/media/stick"};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool plaintextGiven = data[0] & 1;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // A PassKey is never written in the sealed repository form, and one key derivation at the
    // largest cost a sealed header may ask for (1 GiB, seconds of work) is beyond what a fuzz run
    // may take; the sealed target reads those headers.
    if (!plaintextGiven && XChaChaForm::recognises(bytes))
        return 0;
    const fuzz::ScratchFolder& scratch = fuzz::ScratchFolder::instance();
    std::string path = scratch.path("key.pkf");
    if (plaintextGiven)
        fuzz::expect(Encrypt(path, Cipher::TripleDes).encryptToFile(PassKey::Passphrase, bytes), "a PassKey is written");
    else
        path = scratch.write("key.pkf", bytes);

    const OneVolume volume;
    const SecureBuffer material = PassKey(volume).readPassKey(path);
    const PassKeyMaterial split = PassKeyMaterial::split(material);
    fuzz::expect(split.key.size() <= material.size() && split.identifier.size() <= material.size(),
                 "the parts of a PassKey lie within it");

    // A plaintext without a binding comes back whole (up to its first zero byte).
    const std::string plaintext = bytes.substr(0, bytes.find('\0'));
    if (plaintextGiven && plaintext.find(PassKey::BindingStart) == std::string::npos)
        fuzz::expect(material == plaintext, "an unbound PassKey reads back whole");
    return 0;
}
