#pragma once

#include "repository/SecureBuffer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// What one Argon2id key derivation may cost: passes over the memory and bytes of memory.
struct KeyDerivationCost {
    std::uint32_t passes;
    std::uint64_t memoryBytes;

    // What new saves use: about half a second and 64 MiB for one derivation on a current desktop.
    static KeyDerivationCost standard();
    // Whether a file may ask for this cost: at least libsodium's minimum, at most 1 GiB of memory,
    // MaxPasses passes and MaxWork in all (passes times memory, sixteen times the standard cost,
    // some seconds), so that a crafted file can take neither the memory nor the processor.
    bool isAcceptable() const;

    static constexpr std::uint32_t MaxPasses = 64;
    static constexpr std::uint64_t MaxMemoryBytes = std::uint64_t{1} << 30;
    static constexpr std::uint64_t MaxWork = std::uint64_t{16} * 12 * (std::uint64_t{64} << 20);

    bool operator==(const KeyDerivationCost&) const = default;
};

// The sealed repository form (encryption type 2): the passphrase goes through Argon2id with a
// fresh random salt, and the plaintext is sealed with XChaCha20-Poly1305 under a fresh random
// nonce. The file is a header that says how to derive the key, then the sealed plaintext and its
// 16-byte tag; the header is authenticated with the plaintext, so no byte of the file can change
// unnoticed.
//
// Header, 62 bytes, numbers little-endian:
//   0  magic "\x89KVX\r\n\x1a\n" (8 bytes)   14  memory in bytes (8 bytes)
//   8  format version 1 (1 byte)             22  salt (16 bytes)
//   9  key derivation 2 = Argon2id v1.3      38  nonce (24 bytes)
//  10  passes (4 bytes)                      62  ciphertext, then the tag (16 bytes)
//
// Passphrase and plaintext are taken as given (Encrypt cuts both at their first zero byte).
class XChaChaForm {
public:
    static constexpr std::string_view Magic{"\x89KVX\r\n\x1a\n", 8};
    static constexpr std::uint8_t FormatVersion = 1;
    static constexpr std::uint8_t Argon2id = 2;
    static constexpr std::size_t SaltSize = 16;
    static constexpr std::size_t NonceSize = 24;
    static constexpr std::size_t HeaderSize = 62;
    static constexpr std::size_t TagSize = 16;

    using Salt = std::array<unsigned char, SaltSize>;
    using Nonce = std::array<unsigned char, NonceSize>;

    // Whether the bytes are a file of this form: they start with its magic.
    static bool recognises(std::string_view bytes) { return bytes.starts_with(Magic); }

    // Seals the plaintext with a fresh random salt and nonce. Throws std::bad_alloc when the key
    // derivation cannot get its memory, std::invalid_argument for an unacceptable cost.
    static std::string seal(std::string_view passphrase, std::string_view plaintext, KeyDerivationCost cost);
    // Seals with the given salt and nonce: only for checking the form against known answers.
    static std::string seal(std::string_view passphrase, std::string_view plaintext, KeyDerivationCost cost,
                            const Salt& salt, const Nonce& nonce);

    // The plaintext of a sealed file. Throws DecryptionError (Encrypt.h) for a wrong passphrase
    // and for any altered, cut or lengthened file; a header that asks for an unacceptable key
    // derivation is refused before any key is derived.
    static SecureBuffer open(std::string_view passphrase, std::string_view file);

    // The key derivation a file of this form asks for; nothing when its header is not one that
    // open reads (too short, another version or derivation, or an unacceptable cost).
    static std::optional<KeyDerivationCost> costOf(std::string_view file);
};

}  // namespace kestrova
