#include "repository/SecureRandom.h"

#include <crypto++/osrng.h>

#include <stdexcept>

namespace kestrova {

std::uint32_t SecureRandom::below(std::uint32_t bound)
{
    if (bound == 0)
        throw std::invalid_argument("SecureRandom::below needs a positive bound");
    // Reads the kernel's random source directly; GenerateWord32 rejects draws outside the range
    // instead of folding them, so every value is equally likely.
    thread_local CryptoPP::NonblockingRng source;
    return source.GenerateWord32(0, bound - 1);
}

}  // namespace kestrova
