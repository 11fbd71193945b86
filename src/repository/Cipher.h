#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

// The cipher a repository file is written with. The numbers are the ones stored in settings.
// XChaCha is the sealed form: XChaCha20-Poly1305 under an Argon2id key (XChaChaForm.h).
enum class Cipher { TripleDes = 0, Aes = 1, XChaCha = 2 };

// The cipher a stored number stands for: 1 is AES, 2 the sealed form, every other number is
// TripleDES.
constexpr Cipher cipherFromStored(std::int32_t number)
{
    switch (number) {
    case static_cast<std::int32_t>(Cipher::Aes):
        return Cipher::Aes;
    case static_cast<std::int32_t>(Cipher::XChaCha):
        return Cipher::XChaCha;
    default:
        return Cipher::TripleDes;
    }
}

// The number a cipher is stored as.
constexpr std::int32_t storedNumber(Cipher cipher)
{
    return static_cast<std::int32_t>(cipher);
}

// The name of a cipher as the user sees it.
inline std::string cipherName(Cipher cipher)
{
    switch (cipher) {
    case Cipher::Aes:
        return "AES (256 bit keys)";
    case Cipher::XChaCha:
        return "XChaCha20-Poly1305 with Argon2id (recommended)";
    case Cipher::TripleDes:
        break;
    }
    return "TripleDES (128 bit keys)";
}

}  // namespace kestrova
