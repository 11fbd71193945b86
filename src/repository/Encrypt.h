#pragma once

#include "repository/Cipher.h"
#include "repository/SecureBuffer.h"
#include "repository/XChaChaForm.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrova {

// Raised when a TripleDES-form or sealed file fails its key or integrity check: a wrong
// passphrase, or a truncated, lengthened or altered file.
class DecryptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns a plaintext into an encrypted file and back.
//
// With the AES cipher, key and initial counter come from PKCS #12 key derivation over SHA-1
// (passphrase as password and salt, purpose byte 0, 1000 iterations, 48 bytes), then AES-256 in
// counter mode; the file is the bare ciphertext. With the TripleDES cipher the file is the
// DES-EDE2 / SHA-1 / HMAC-SHA-1 password-based envelope with a salt and an integrity code. With
// the XChaCha cipher the file is the sealed form of XChaChaForm.h (Argon2id, XChaCha20-Poly1305).
//
// A sealed file is known by its header and is read as such whatever the cipher; a file without
// that header is read with the cipher, except that the XChaCha cipher refuses it as damaged.
//
// Passphrase and plaintext are zero-terminated byte strings: both end at their first zero byte.
// Decrypted plaintexts are handed over in secure buffers, and no step in between leaves a copy
// of a plaintext or a passphrase in ordinary memory.
class Encrypt {
public:
    // `cost` is the key derivation of the sealed form's saves.
    Encrypt(std::string filePath, Cipher cipher, KeyDerivationCost cost = KeyDerivationCost::standard());
    virtual ~Encrypt() = default;

    // Writes the encrypted plaintext to the file path atomically (owner-only permissions).
    // False when the file cannot be written (or the sealed form's key derivation finds no
    // memory); an existing file then stays as it was.
    bool encryptToFile(std::string_view passphrase, std::string_view plaintext) const;

    // The decrypted content of the file; empty when the file cannot be opened. `form`, when given,
    // receives the form the file was read in (see formOf).
    // Throws DecryptionError when a TripleDES or sealed file fails its checks.
    SecureBuffer decryptFromFile(std::string_view passphrase, Cipher* form = nullptr) const;

    // The same transformations on memory, for callers that keep the bytes themselves.
    std::string encryptToBytes(std::string_view passphrase, std::string_view plaintext) const;
    SecureBuffer decryptBytes(std::string_view passphrase, std::string_view ciphertext) const;

    // The form that decryptBytes reads these bytes in: XChaCha for a sealed file, else the cipher.
    Cipher formOf(std::string_view ciphertext) const;

    const std::string& filePath() const { return filePath_; }
    Cipher cipher() const { return cipher_; }
    bool isAes() const { return cipher_ == Cipher::Aes; }

private:
    std::string filePath_;
    Cipher cipher_;
    KeyDerivationCost cost_;
};

}  // namespace kestrova
