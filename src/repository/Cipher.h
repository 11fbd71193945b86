#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

// The cipher a repository file is written with. The numbers are the ones stored in settings.
enum class Cipher { TripleDes = 0, Aes = 1 };

// The cipher a stored number stands for: 1 is AES, every other number is TripleDES.
constexpr Cipher cipherFromStored(std::int32_t number)
{
    return number == static_cast<std::int32_t>(Cipher::Aes) ? Cipher::Aes : Cipher::TripleDes;
}

// The number a cipher is stored as.
constexpr std::int32_t storedNumber(Cipher cipher)
{
    return static_cast<std::int32_t>(cipher);
}

// The name of a cipher as the user sees it.
inline std::string cipherName(Cipher cipher)
{
    return cipher == Cipher::Aes ? "AES (256 bit keys)" : "TripleDES (128 bit keys)";
}

}  // namespace kestrova
