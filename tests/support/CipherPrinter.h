#pragma once

#include "repository/Cipher.h"

#include <ostream>

namespace kestrova {

// Shows a cipher by name in parameterised test names and failure messages.
inline void PrintTo(Cipher cipher, std::ostream* out)
{
    *out << (cipher == Cipher::Aes ? "Aes" : cipher == Cipher::XChaCha ? "XChaCha" : "TripleDes");
}

}  // namespace kestrova
