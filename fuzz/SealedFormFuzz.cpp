// A file of the sealed repository form: its header is read and, when the key derivation it asks
// for is within this run's budget, the file is opened with the passphrase its seeds were sealed
// with. A file opens only when it is exactly what sealing its plaintext under its own header gives:
// no changed, cut or lengthened byte gets through.
#include "ScratchFolder.h"

#include "repository/Encrypt.h"
#include "repository/XChaChaForm.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace kestrova;

namespace {

// The passphrase of the seed files in corpus/sealed/.
constexpr std::string_view Passphrase = "fuzz passphrase";

// The key derivations a header may make this run pay for: a header may ask for up to 1 GiB and 64
// passes, which the form's own tests refuse or derive; here each input must take milliseconds.
bool withinBudget(const KeyDerivationCost& cost)
{
    return cost.passes <= 3 && cost.memoryBytes <= (std::uint64_t{1} << 20);
}

template <std::size_t Size>
std::array<unsigned char, Size> bytesAt(std::string_view file, std::size_t at)
{
    std::array<unsigned char, Size> bytes{};
    for (std::size_t i = 0; i < Size; ++i)
        bytes[i] = static_cast<unsigned char>(file[at + i]);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::optional<KeyDerivationCost> cost = XChaChaForm::costOf(file);
    if (!cost) {
        // A header the form does not read is refused before any key is derived.
        bool refused = false;
        try {
            XChaChaForm::open(Passphrase, file);
        } catch (const DecryptionError&) {
            refused = true;
        }
        fuzz::expect(refused, "an unreadable header is refused");
        return 0;
    }
    if (!withinBudget(*cost))
        return 0;

    SecureBuffer plaintext;
    try {
        plaintext = XChaChaForm::open(Passphrase, file);
    } catch (const DecryptionError&) {
        return 0;
    }
    const auto salt = bytesAt<XChaChaForm::SaltSize>(file, XChaChaForm::HeaderSize - XChaChaForm::NonceSize - XChaChaForm::SaltSize);
    const auto nonce = bytesAt<XChaChaForm::NonceSize>(file, XChaChaForm::HeaderSize - XChaChaForm::NonceSize);
    fuzz::expect(XChaChaForm::seal(Passphrase, plaintext, *cost, salt, nonce) == file,
                 "only a file exactly as sealed opens");
    return 0;
}
