/*
 * Implements the sealed form: a 62-byte header recording version, key derivation, cost, salt and
 * nonce, followed by the XChaCha20-Poly1305 ciphertext and its tag. Seal builds the header first
 * because it is passed as additional data, then derives the key with Argon2id and encrypts into
 * the space after the header. Open validates the header and size through costOf, derives the key
 * from the stored salt and cost, and decrypts with the same header as additional data. Every
 * failure in open throws the one refused() error.
 */
#include "repository/XChaChaForm.h"

#include "repository/Encrypt.h"

#include <sodium.h>

#include <new>
#include <stdexcept>

namespace kestrova {

namespace {

constexpr std::size_t KeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
// These assertions tie the header's sizes and algorithm code to libsodium's, so the layout cannot
// drift from what the library works with.
static_assert(XChaChaForm::SaltSize == crypto_pwhash_SALTBYTES);
static_assert(XChaChaForm::NonceSize == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(XChaChaForm::TagSize == crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(XChaChaForm::Argon2id == crypto_pwhash_ALG_ARGON2ID13);

// Where each field of the header starts.
constexpr std::size_t VersionAt = 8;
constexpr std::size_t AlgorithmAt = 9;
constexpr std::size_t PassesAt = 10;
constexpr std::size_t MemoryAt = 14;
constexpr std::size_t SaltAt = 22;
constexpr std::size_t NonceAt = 38;
// The offsets follow from the field sizes: 8 magic, 1 version, 1 algorithm, 4 passes, 8 memory and
// 16 salt, then a 24-byte nonce ending at 62.
static_assert(NonceAt + XChaChaForm::NonceSize == XChaChaForm::HeaderSize);

const unsigned char* bytesOf(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

template <typename Number>
void appendLittleEndian(std::string& out, Number value)
{
    // Example: passes 12, appended as a uint32_t, gives the bytes 0C 00 00 00.
    for (std::size_t i = 0; i < sizeof(Number); ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

template <typename Number>
Number readLittleEndian(std::string_view bytes, std::size_t at)
{
    Number value = 0;
    for (std::size_t i = 0; i < sizeof(Number); ++i)
        value |= Number{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

// The key for a passphrase, salt and cost; sodium_memzero wipes it when it goes.
class DerivedKey {
public:
    DerivedKey(std::string_view passphrase, const unsigned char* salt, KeyDerivationCost cost)
    {
        // crypto_pwhash returns 0 on success. On failure, key_ stays all zero and derived_ stays
        // false.
        derived_ = crypto_pwhash(key_, KeySize, passphrase.data(), passphrase.size(), salt, cost.passes,
                                 static_cast<std::size_t>(cost.memoryBytes), crypto_pwhash_ALG_ARGON2ID13) == 0;
    }
    // The key is wiped even when derivation failed, and copies are deleted so only this one buffer
    // ever holds it.
    ~DerivedKey() { sodium_memzero(key_, KeySize); }
    DerivedKey(const DerivedKey&) = delete;
    DerivedKey& operator=(const DerivedKey&) = delete;

    // False when the derivation could not get its memory.
    bool derived() const { return derived_; }
    const unsigned char* bytes() const { return key_; }

private:
    unsigned char key_[KeySize] = {};
    bool derived_ = false;
};

DecryptionError refused()
{
    // One message for every failure, so a wrong passphrase cannot be told apart from a damaged
    // file.
    return DecryptionError("wrong passphrase or damaged file");
}

}  // namespace

KeyDerivationCost KeyDerivationCost::standard()
{
    // 64 MiB and twelve passes: about half a second for one derivation on the machine the form
    // was tuned on (bench/bench_repository times it as BM_KeyDerivation).
    return {12, std::uint64_t{64} << 20};
}

bool KeyDerivationCost::isAcceptable() const
{
    // The product is taken in 64 bits and only after both bounds have passed. Example: 1 GiB of
    // memory with 12 passes is exactly MaxWork, while 13 passes would exceed it.
    return passes >= crypto_pwhash_argon2id_OPSLIMIT_MIN && passes <= MaxPasses &&
           memoryBytes >= crypto_pwhash_argon2id_MEMLIMIT_MIN && memoryBytes <= MaxMemoryBytes &&
           passes * memoryBytes <= MaxWork;
}

std::string XChaChaForm::seal(std::string_view passphrase, std::string_view plaintext, KeyDerivationCost cost)
{
    // Sodium is initialised before randombytes_buf draws the salt and nonce.
    initialiseSodium();
    Salt salt;
    Nonce nonce;
    randombytes_buf(salt.data(), salt.size());
    randombytes_buf(nonce.data(), nonce.size());
    return seal(passphrase, plaintext, cost, salt, nonce);
}

std::string XChaChaForm::seal(std::string_view passphrase, std::string_view plaintext, KeyDerivationCost cost,
                              const Salt& salt, const Nonce& nonce)
{
    initialiseSodium();
    // The cost is checked before any key is derived, so an unacceptable cost throws without
    // spending time or memory.
    if (!cost.isAcceptable())
        throw std::invalid_argument("unacceptable key derivation cost");

    // The header is complete before encryption because its 62 bytes are the additional data that
    // the tag covers.
    std::string file(Magic);
    file.push_back(static_cast<char>(FormatVersion));
    file.push_back(static_cast<char>(Argon2id));
    appendLittleEndian(file, cost.passes);
    appendLittleEndian(file, cost.memoryBytes);
    file.append(reinterpret_cast<const char*>(salt.data()), salt.size());
    file.append(reinterpret_cast<const char*>(nonce.data()), nonce.size());

    const DerivedKey key(passphrase, salt.data(), cost);
    if (!key.derived())
        throw std::bad_alloc();

    // The ciphertext is as long as the plaintext and the tag follows it, so the file is sized for
    // both and filled in place after the header. An empty plaintext gives a 78-byte file.
    file.resize(HeaderSize + plaintext.size() + TagSize);
    auto* sealed = reinterpret_cast<unsigned char*>(file.data()) + HeaderSize;
    unsigned long long sealedSize = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(sealed, &sealedSize, bytesOf(plaintext), plaintext.size(),
                                               bytesOf(file), HeaderSize, nullptr, nonce.data(), key.bytes());
    return file;
}

std::optional<KeyDerivationCost> XChaChaForm::costOf(std::string_view file)
{
    // The size check guarantees that the sealed.size() - TagSize in open cannot wrap around.
    if (!recognises(file) || file.size() < HeaderSize + TagSize)
        return std::nullopt;
    if (static_cast<unsigned char>(file[VersionAt]) != FormatVersion ||
        static_cast<unsigned char>(file[AlgorithmAt]) != Argon2id)
        return std::nullopt;
    const KeyDerivationCost cost{readLittleEndian<std::uint32_t>(file, PassesAt),
                                 readLittleEndian<std::uint64_t>(file, MemoryAt)};
    // A header asking for too much work is rejected here, before open derives anything.
    if (!cost.isAcceptable())
        return std::nullopt;
    return cost;
}

SecureBuffer XChaChaForm::open(std::string_view passphrase, std::string_view file)
{
    initialiseSodium();
    const std::optional<KeyDerivationCost> cost = costOf(file);
    if (!cost)
        throw refused();

    // The salt is read straight from the file at SaltAt.
    const DerivedKey key(passphrase, bytesOf(file) + SaltAt, *cost);
    // Unlike seal, which throws std::bad_alloc, a failed derivation here is reported as refused.
    if (!key.derived())
        throw refused();

    const std::string_view sealed = file.substr(HeaderSize);
    SecureBuffer plaintext;
    plaintext.resize(sealed.size() - TagSize);
    unsigned long long plaintextSize = 0;
    // The nonce comes from the file at NonceAt. The whole header is authenticated exactly as in
    // seal, so a change to any header byte fails here.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plaintext.data()), &plaintextSize,
                                                   nullptr, bytesOf(sealed), sealed.size(), bytesOf(file), HeaderSize,
                                                   bytesOf(file) + NonceAt, key.bytes()) != 0)
        throw refused();
    return plaintext;
}

}  // namespace kestrova
