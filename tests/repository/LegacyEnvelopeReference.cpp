/*
 * A separate implementation of the TripleDES password envelope on libcrypto, for checking the
 * product's legacy encryption against. mash stretches a passphrase by repeated SHA-1 into the
 * DES-EDE2 key and IV, and also into the HMAC key. Decryption strips the salt, decrypts, compares
 * the key-check bytes, then checks the HMAC over the plaintext. Encryption builds the same inner
 * layout in the reverse order. Failures of a check or of the cipher give nothing when decrypting.
 * Hash and HMAC failures throw.
 */
#include "LegacyEnvelopeReference.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <memory>
#include <stdexcept>

namespace kestrova::test {

namespace {

// Key and IV are taken together: 16 + 8 = 24 bytes come from one mash call and are split by
// desEde2Cbc.
constexpr size_t BlockSize = 8;
constexpr size_t KeyLength = 16;
constexpr size_t SaltLength = 8;
constexpr size_t DigestSize = 20;
constexpr size_t Iterations = 200;
constexpr size_t MacKeyLength = 16;

std::string sha1(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha1(), nullptr) != 1)
        throw std::runtime_error("SHA-1 failed");
    return std::string(reinterpret_cast<char*>(digest), length);
}

// Two bytes, high byte first. For example, offset 20 gives 0x00 then 0x14.
std::string offsetBytes(size_t offset)
{
    return {static_cast<char>((offset >> 8) & 0xFF), static_cast<char>(offset & 0xFF)};
}

std::string mash(const std::string& input, size_t length, size_t iterations)
{
    // Rounded up to whole digests. For 24 bytes, that is 40 bytes, made of two SHA-1 blocks at
    // offsets 0 and 20.
    const size_t bufferSize = (length + DigestSize - 1) / DigestSize * DigestSize;
    std::string buffer;
    for (size_t offset = 0; offset < length; offset += DigestSize)
        buffer += sha1(offsetBytes(offset) + input);
    // With one iteration this loop is skipped, so the result is the first pass alone. The MAC key
    // of 16 bytes is then the first 16 bytes of SHA1(c(0) | passphrase).
    for (size_t round = 1; round < iterations; ++round) {
        // Each digest of a round hashes the whole buffer from the previous round, so a copy of
        // that buffer is kept while the new one is built.
        const std::string previous = buffer;
        buffer.clear();
        for (size_t offset = 0; offset < bufferSize; offset += DigestSize)
            buffer += sha1(offsetBytes(offset) + previous);
    }
    return buffer.substr(0, length);
}

std::optional<std::string> desEde2Cbc(bool encrypt, const std::string& keyAndIv, const std::string& input)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const auto* key = reinterpret_cast<const unsigned char*>(keyAndIv.data());
    // The first 16 bytes are the two-key DES-EDE key and the next 8 are the IV, so keyAndIv must
    // be at least 24 bytes long.
    if (!context || EVP_CipherInit_ex(context.get(), EVP_des_ede_cbc(), nullptr, key, key + KeyLength, encrypt) != 1)
        return std::nullopt;
    // Leaves room for the up to one block of padding that encryption adds. Decryption removes
    // padding, and a bad padding block makes the final step fail.
    std::string output(input.size() + 2 * BlockSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), out + written, &last) != 1)
        return std::nullopt;
    // Trims the buffer to the bytes the cipher actually produced.
    output.resize(static_cast<size_t>(written + last));
    return output;
}

std::string hmacSha1(const std::string& key, const std::string& data)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
              data.size(), mac, &length))
        throw std::runtime_error("HMAC-SHA-1 failed");
    return std::string(reinterpret_cast<char*>(mac), length);
}

std::string untilZero(const std::string& text)
{
    // c_str ends at the first zero byte, so "ab\0cd" becomes "ab".
    return std::string(text.c_str());
}

}  // namespace

std::optional<std::string> referenceLegacyDecrypt(const std::string& passphraseText, const std::string& envelope)
{
    const std::string passphrase = untilZero(passphraseText);
    if (envelope.size() < SaltLength)
        return std::nullopt;
    const std::string salt = envelope.substr(0, SaltLength);
    const auto inner = desEde2Cbc(false, mash(passphrase + salt, KeyLength + BlockSize, Iterations), envelope.substr(SaltLength));
    // The inner part must hold at least 8 key-check bytes and a 20-byte MAC, 28 bytes in all. An
    // empty plaintext is allowed.
    if (!inner || inner->size() < BlockSize + DigestSize)
        return std::nullopt;
    // A different passphrase or salt gives different key-check bytes and is rejected here.
    if (inner->substr(0, BlockSize) != sha1(passphrase + salt).substr(0, BlockSize))
        return std::nullopt;
    const std::string plaintext = inner->substr(BlockSize, inner->size() - BlockSize - DigestSize);
    // The MAC key comes from the passphrase alone, without the salt, with one iteration.
    if (hmacSha1(mash(passphrase, MacKeyLength, 1), plaintext) != inner->substr(inner->size() - DigestSize))
        return std::nullopt;
    return plaintext;
}

std::string referenceLegacyEncrypt(const std::string& passphraseText, const std::string& plaintext, const std::string& salt)
{
    const std::string passphrase = untilZero(passphraseText);
    const std::string inner =
        sha1(passphrase + salt).substr(0, BlockSize) + plaintext + hmacSha1(mash(passphrase, MacKeyLength, 1), plaintext);
    const auto envelope = desEde2Cbc(true, mash(passphrase + salt, KeyLength + BlockSize, Iterations), inner);
    if (!envelope)
        throw std::runtime_error("DES-EDE2-CBC failed");
    return salt + *envelope;
}

}  // namespace kestrova::test
