#include "repository/Encrypt.h"

#include "repository/FileIO.h"

#include <crypto++/aes.h>
#include <crypto++/default.h>
#include <crypto++/filters.h>
#include <crypto++/modes.h>
#include <crypto++/pwdbased.h>
#include <crypto++/sha.h>

#include <cstring>

namespace kestrova {

namespace {

std::string untilFirstZero(const std::string& text)
{
    return std::string(text.c_str());
}

// Runs the AES form over `bytes` in place: counter mode encrypts and decrypts alike.
void aesTransform(const std::string& passphrase, std::string& bytes)
{
    using namespace CryptoPP;
    const std::string password = untilFirstZero(passphrase);
    const auto* passwordBytes = reinterpret_cast<const byte*>(password.data());

    SecByteBlock material(48);
    PKCS12_PBKDF<SHA1> derivation;
    derivation.DeriveKey(material, material.size(), 0, passwordBytes, password.size(),
                         passwordBytes, password.size(), 1000, 0);

    CTR_Mode<AES>::Encryption counterMode;
    counterMode.SetKeyWithIV(material, 32, material + 32, 16);

    auto* data = reinterpret_cast<byte*>(bytes.data());
    counterMode.ProcessData(data, data, bytes.size());
}

}  // namespace

Encrypt::Encrypt(std::string filePath, Cipher cipher) : filePath_(std::move(filePath)), cipher_(cipher) {}

std::string Encrypt::encryptToBytes(const std::string& passphrase, const std::string& plaintext) const
{
    std::string text = untilFirstZero(plaintext);
    if (isAes()) {
        aesTransform(passphrase, text);
        return text;
    }

    using namespace CryptoPP;
    std::string ciphertext;
    const std::string password = untilFirstZero(passphrase);
    StringSource(text, true, new LegacyEncryptorWithMAC(password.c_str(), new StringSink(ciphertext)));
    return ciphertext;
}

std::string Encrypt::decryptBytes(const std::string& passphrase, std::string ciphertext) const
{
    if (isAes()) {
        aesTransform(passphrase, ciphertext);
        return ciphertext;
    }

    using namespace CryptoPP;
    std::string plaintext;
    const std::string password = untilFirstZero(passphrase);
    try {
        StringSource(ciphertext, true,
                     new LegacyDecryptorWithMAC(password.c_str(), new StringSink(plaintext)));
    } catch (const CryptoPP::Exception& error) {
        throw DecryptionError(error.what());
    }
    return plaintext;
}

bool Encrypt::encryptToFile(const std::string& passphrase, const std::string& plaintext) const
{
    return writeFileAtomically(filePath_, encryptToBytes(passphrase, plaintext));
}

std::string Encrypt::decryptFromFile(const std::string& passphrase) const
{
    auto ciphertext = readWholeFile(filePath_);
    if (!ciphertext)
        return "";
    return decryptBytes(passphrase, std::move(*ciphertext));
}

}  // namespace kestrova
