#pragma once

#include <cstdint>

namespace kestrova {

// Draws from the operating system's secure random source.
class SecureRandom {
public:
    // A uniformly distributed value in [0, bound); bound must be positive. No modulo bias.
    static std::uint32_t below(std::uint32_t bound);
};

}  // namespace kestrova
