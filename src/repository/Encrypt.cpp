#include "repository/Encrypt.h"

#include "repository/FileIO.h"

#include <crypto++/aes.h>
#include <crypto++/default.h>
#include <crypto++/filters.h>
#include <crypto++/modes.h>
#include <crypto++/pwdbased.h>
#include <crypto++/sha.h>

#include <algorithm>
#include <cstring>

namespace kestrova {

namespace {

// The bytes before the first zero byte.
std::string_view untilFirstZero(std::string_view text)
{
    return text.substr(0, std::min(text.find('\0'), text.size()));
}

const CryptoPP::byte* bytesOf(std::string_view text)
{
    return reinterpret_cast<const CryptoPP::byte*>(text.data());
}

// The AES form's counter mode, keyed from a passphrase: blocks go through one after the other,
// and encryption and decryption are the same transformation.
class AesStream {
public:
    explicit AesStream(std::string_view passphrase)
    {
        using namespace CryptoPP;
        const std::string_view password = untilFirstZero(passphrase);
        SecByteBlock material(48);
        PKCS12_PBKDF<SHA1> derivation;
        derivation.DeriveKey(material, material.size(), 0, bytesOf(password), password.size(), bytesOf(password),
                             password.size(), 1000, 0);
        counterMode_.SetKeyWithIV(material, 32, material + 32, 16);
    }

    // From `in` to `out`, of the same size; they may be the same place.
    void process(const char* in, char* out, size_t size)
    {
        counterMode_.ProcessData(reinterpret_cast<CryptoPP::byte*>(out), reinterpret_cast<const CryptoPP::byte*>(in),
                                 size);
    }

private:
    CryptoPP::CTR_Mode<CryptoPP::AES>::Encryption counterMode_;
};

}  // namespace

Encrypt::Encrypt(std::string filePath, Cipher cipher, KeyDerivationCost cost)
    : filePath_(std::move(filePath)), cipher_(cipher), cost_(cost)
{
}

Cipher Encrypt::formOf(std::string_view ciphertext) const
{
    return XChaChaForm::recognises(ciphertext) ? Cipher::XChaCha : cipher_;
}

std::string Encrypt::encryptToBytes(std::string_view passphrase, std::string_view plaintext) const
{
    const std::string_view text = untilFirstZero(plaintext);
    const std::string_view password = untilFirstZero(passphrase);
    if (cipher_ == Cipher::XChaCha)
        return XChaChaForm::seal(password, text, cost_);
    std::string ciphertext;
    if (isAes()) {
        ciphertext.resize(text.size());
        AesStream(password).process(text.data(), ciphertext.data(), text.size());
        return ciphertext;
    }

    using namespace CryptoPP;
    StringSource(bytesOf(text), text.size(), true,
                 new LegacyEncryptorWithMAC(bytesOf(password), password.size(), new StringSink(ciphertext)));
    return ciphertext;
}

SecureBuffer Encrypt::decryptBytes(std::string_view passphrase, std::string_view ciphertext) const
{
    const std::string_view password = untilFirstZero(passphrase);
    SecureBuffer plaintext;
    switch (formOf(ciphertext)) {
    case Cipher::XChaCha:
        // Where the sealed form is expected, open refuses a file without its header: it may be a
        // sealed file whose header was damaged, or a file of a weaker form put in its place.
        return XChaChaForm::open(password, ciphertext);
    case Cipher::Aes:
        plaintext.resize(ciphertext.size());
        AesStream(password).process(ciphertext.data(), plaintext.data(), ciphertext.size());
        return plaintext;
    case Cipher::TripleDes:
        break;
    }

    // The envelope's plaintext is shorter than the envelope: it is written straight into the
    // secure buffer, never into a growing string.
    using namespace CryptoPP;
    plaintext.resize(ciphertext.size());
    try {
        ArraySink* sink = new ArraySink(reinterpret_cast<byte*>(plaintext.data()), plaintext.size());
        const StringSource source(bytesOf(ciphertext), ciphertext.size(), true,
                                  new LegacyDecryptorWithMAC(bytesOf(password), password.size(), sink));
        plaintext.resize(static_cast<size_t>(sink->TotalPutLength()));
    } catch (const CryptoPP::Exception& error) {
        throw DecryptionError(error.what());
    }
    return plaintext;
}

bool Encrypt::encryptToFile(std::string_view passphrase, std::string_view plaintext) const
{
    std::string bytes;
    try {
        bytes = encryptToBytes(passphrase, plaintext);
    } catch (const std::bad_alloc&) {
        // The sealed form's key derivation found no memory: nothing is written.
        return false;
    }
    return writeFileAtomically(filePath_, bytes);
}

SecureBuffer Encrypt::decryptFromFile(std::string_view passphrase, Cipher* form) const
{
    Cipher readAs = cipher_;
    SecureBuffer plaintext;
    if (!isAes()) {
        // The ciphertext is no secret: only the plaintext takes locked memory, which an ordinary
        // user has little of.
        if (const auto ciphertext = readWholeFile(filePath_)) {
            readAs = formOf(*ciphertext);
            plaintext = decryptBytes(passphrase, *ciphertext);
        }
    } else {
        // The AES form is decrypted block by block as the file is read, while each block is still
        // in the processor's cache. The first bytes are kept as read: a sealed file is known by
        // them, and is then turned back (counter mode undoes itself) and opened as what it is.
        AesStream aes(passphrase);
        std::string head;
        auto bytes = readWholeFileSecurely(filePath_, [&](char* block, size_t size) {
            head.append(block, std::min(size, XChaChaForm::Magic.size() - head.size()));
            aes.process(block, block, size);
        });
        if (bytes) {
            readAs = formOf(head);
            if (readAs != Cipher::Aes) {
                AesStream(passphrase).process(bytes->data(), bytes->data(), bytes->size());
                *bytes = decryptBytes(passphrase, bytes->view());
            }
            plaintext = std::move(*bytes);
        }
    }
    if (form)
        *form = readAs;
    return plaintext;
}

}  // namespace kestrova
