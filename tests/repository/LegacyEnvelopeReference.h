#pragma once

#include <optional>
#include <string>

namespace kestrova::test {

// An independent implementation, on OpenSSL's libcrypto, of the password-based TripleDES
// envelope with MAC that the TripleDES form of Encrypt writes (Crypto++'s legacy
// DES-EDE2 / SHA-1 / HMAC-SHA-1 encryptor). Format, worked out from the library's
// documentation (8-byte salt, 200 iterations, DES-EDE2 key 16 bytes, block 8, SHA-1 digest 20)
// and confirmed by experiment in both directions:
//
//   Mash(input, n, iterations): T = SHA1(c(0) | input) | SHA1(c(20) | input) | ... for the
//     offsets i = 0, 20, ... below n, where c(i) is i as two bytes, high byte first; the
//     buffer is n rounded up to whole digests. Each further iteration replaces the buffer by
//     SHA1(c(i) | buffer) for every offset i of the buffer. The result is the first n bytes.
//   file      = salt(8) | DES-EDE2-CBC(key, iv, PKCS #7 padding) of
//               keycheck(8) | plaintext | HMAC-SHA1(mackey, plaintext)
//   salt      = any 8 bytes (the library hashes the passphrase with the clock)
//   key | iv  = Mash(passphrase | salt, 16 + 8, 200)
//   keycheck  = first 8 bytes of SHA1(passphrase | salt)
//   mackey    = Mash(passphrase, 16, 1)
//
// The passphrase is the bytes before its terminating zero.

// The plaintext, or nothing when the key check, the padding or the MAC fails.
std::optional<std::string> referenceLegacyDecrypt(const std::string& passphrase, const std::string& envelope);

// The envelope for a chosen salt (8 bytes).
std::string referenceLegacyEncrypt(const std::string& passphrase, const std::string& plaintext,
                                   const std::string& salt);

}  // namespace kestrova::test
