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

Encrypt::Encrypt(std::string filePath, Cipher cipher, KeyDerivationCost cost)
    : filePath_(std::move(filePath)), cipher_(cipher), cost_(cost)
{
}

Cipher Encrypt::formOf(std::string_view ciphertext) const
{
    return XChaChaForm::recognises(ciphertext) ? Cipher::XChaCha : cipher_;
}

std::string Encrypt::encryptToBytes(const std::string& passphrase, const std::string& plaintext) const
{
    std::string text = untilFirstZero(plaintext);
    if (cipher_ == Cipher::XChaCha)
        return XChaChaForm::seal(untilFirstZero(passphrase), text, cost_);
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
    switch (formOf(ciphertext)) {
    case Cipher::XChaCha:
        // Where the sealed form is expected, open refuses a file without its header: it may be a
        // sealed file whose header was damaged, or a file of a weaker form put in its place.
        return XChaChaForm::open(untilFirstZero(passphrase), ciphertext);
    case Cipher::Aes:
        aesTransform(passphrase, ciphertext);
        return ciphertext;
    case Cipher::TripleDes:
        break;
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
    std::string bytes;
    try {
        bytes = encryptToBytes(passphrase, plaintext);
    } catch (const std::bad_alloc&) {
        // The sealed form's key derivation found no memory: nothing is written.
        return false;
    }
    return writeFileAtomically(filePath_, bytes);
}

std::string Encrypt::decryptFromFile(const std::string& passphrase) const
{
    auto ciphertext = readWholeFile(filePath_);
    if (!ciphertext)
        return "";
    return decryptBytes(passphrase, std::move(*ciphertext));
}

}  // namespace kestrova
