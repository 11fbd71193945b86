/*
 * Reads, builds and writes PassKey files, and keeps the repository consistent with them.
 * readPassKey decrypts a file with the shared PassKey passphrase, cuts off an optional volume
 * binding and checks it against the volume the file is opened from; split then separates the key
 * from the identifier. generatePassKey validates the target path and volume, changes the
 * identifier and lock flag, writes the file and saves the repository, and restores the repository
 * from a copy if any step fails. invalidatePassKeys does the same for a new identifier alone.
 */
#include "repository/PassKey.h"

#include "repository/Encrypt.h"
#include "repository/FileIO.h"

#include <filesystem>

namespace kestrova {

namespace fs = std::filesystem;

// The hex escapes are split from the letters that follow them, which would otherwise join them.
const std::string PassKey::Passphrase = "p3Wq\xA3" "e<K9V5r\xA7" "1D";
const std::string PassKey::ErrorMarker = "\xE9\xE9\xE9\xE9" "ERROR@@@@@";

PassKey::PassKey(const platform::VolumeInfo& volumes) : volumes_(volumes) {}

SecureBuffer PassKey::readPassKey(const std::string& path) const
{
    try {
        const SecureBuffer error(ErrorMarker);
        const auto ciphertext = readWholeFile(path);
        if (!ciphertext)
            return error;
        const SecureBuffer decrypted = Encrypt(path, Cipher::TripleDes).decryptBytes(Passphrase, *ciphertext);
        const std::string_view plaintext = decrypted;

        const std::string_view start = BindingStart;
        const std::string_view serialTag = BindingSerial;
        // Without the binding start the plaintext counts as unbound and is returned whole, whether
        // or not it holds the identifier tag.
        const size_t startAt = plaintext.find(start);
        if (startAt == std::string_view::npos)
            return SecureBuffer(plaintext);
        // The serial tag is searched for only after the start tag; a binding without it gives an
        // empty buffer, not the error marker.
        const size_t serialAt = plaintext.find(serialTag, startAt + start.size());
        if (serialAt == std::string_view::npos)
            return {};
        const std::string_view material = plaintext.substr(0, startAt);
        // The material is everything before the start tag, the bound name lies between the two
        // tags, and the serial runs to the end of the plaintext.
        const std::string_view boundName = plaintext.substr(startAt + start.size(), serialAt - startAt - start.size());
        const std::string_view boundSerial = plaintext.substr(serialAt + serialTag.size());

        const auto volume = volumes_.volumeOf(path);
        // No volume for the path, or a serial or file-system name that differs from the bound one,
        // rejects the PassKey; the serial is compared as decimal text.
        if (!volume || std::to_string(volume->serial) != boundSerial || volume->fileSystemName != boundName)
            return error;
        return SecureBuffer(material);
    } catch (const std::exception&) {
        return SecureBuffer(ErrorMarker);
    }
}

PassKeyMaterial PassKeyMaterial::split(std::string_view material)
{
    const std::string_view tag = PassKey::IdentifierTag;
    // The split is at the first occurrence of the tag; everything after it, including any further
    // tag, is the identifier.
    const size_t at = material.find(tag);
    if (at == std::string_view::npos)
        return {SecureBuffer(material), ""};
    return {SecureBuffer(material.substr(0, at)), std::string(material.substr(at + tag.size()))};
}

SecureBuffer passKeyPlaintext(std::string_view key, const std::string& identifier, const platform::VolumeIdentity* volume)
{
    SecureBuffer plaintext(key);
    plaintext.append(PassKey::IdentifierTag).append(identifier);
    if (volume)
        plaintext.append(PassKey::BindingStart)
            .append(volume->fileSystemName)
            .append(PassKey::BindingSerial)
            .append(std::to_string(volume->serial));
    return plaintext;
}

namespace {

// A PassKey goes to a file in an existing folder, and never over the repository itself.
bool usablePassKeyPath(const std::string& path, const std::string& repositoryPath)
{
    // An empty path or one ending in '/' names no file, and '.' or '..' as the last part is
    // rejected too.
    if (path.empty() || path.back() == '/')
        return false;
    const fs::path target(path);
    if (target.filename().empty() || target.filename() == "." || target.filename() == "..")
        return false;
    std::error_code error;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, error))
        return false;
    if (fs::is_directory(target, error))
        return false;
    // Only an existing target can be the repository itself; with an error code, fs::equivalent
    // yields false when it cannot compare.
    if (!repositoryPath.empty() && fs::exists(target, error) && fs::equivalent(target, repositoryPath, error))
        return false;
    return true;
}

}  // namespace

PassKeyGeneration generatePassKey(PasswordMap& repository, const PassKeyRequest& request,
                                  const platform::VolumeInfo& volumes)
{
    PassKeyGeneration result;
    if (!usablePassKeyPath(request.path, repository.filePath())) {
        result.status = PassKeyGeneration::Status::InvalidFileName;
        result.message = passkey_text::InvalidFileName;
        return result;
    }
    if (request.hardwareBound) {
        const auto volume = volumes.volumeOf(request.path);
        if (!volume) {
            result.status = PassKeyGeneration::Status::InvalidVolume;
            result.message = passkey_text::InvalidVolume;
            return result;
        }
        result.volume = *volume;
    }

    // On failure the repository goes back to what it was, identifier and access mode included.
    const PasswordMap before = repository;
    // The copy is taken before the identifier and lock flag change, so restoring it undoes both.
    auto restore = [&] { repository = before; };

    if (request.invalidateOld)
        repository.regenerateIdentifier();
    repository.setLockFlag(request.andMode);

    // The plaintext is built after the identifier change, so with invalidateOld the new file
    // already carries the new identifier.
    const SecureBuffer plaintext = passKeyPlaintext(repository.passphrase(), repository.identifier(),
                                                   request.hardwareBound ? &result.volume : nullptr);
    if (!Encrypt(request.path, Cipher::TripleDes).encryptToFile(PassKey::Passphrase, plaintext)) {
        restore();
        result.status = PassKeyGeneration::Status::WriteFailed;
        result.message = passkey_text::InvalidFileName;
        return result;
    }
    if (!repository.save()) {
        // The new PassKey would not match the repository as it stays on disk.
        std::error_code ignored;
        fs::remove(request.path, ignored);
        restore();
        result.status = PassKeyGeneration::Status::SaveFailed;
        result.message = passkey_text::SaveError;
        return result;
    }

    result.status = PassKeyGeneration::Status::Generated;
    result.message = std::string(passkey_text::GeneratedIn) + request.path + "\n";
    // The message joins location, binding and access mode: an unbound OR key gives GeneratedIn
    // plus the path, then AnyDevice, then OrUse.
    result.message += request.hardwareBound ? passkey_text::BoundTo + result.volume.mountPoint + " (" +
                                                  result.volume.fileSystemName + ")\n"
                                            : std::string(passkey_text::AnyDevice);
    result.message += request.andMode ? passkey_text::AndUse : passkey_text::OrUse;
    return result;
}

InvalidationResult invalidatePassKeys(PasswordMap& repository)
{
    // While the AND flag is on, nothing changes and nothing is saved.
    if (repository.lockFlag())
        return InvalidationResult::RefusedWhileBound;
    const PasswordMap before = repository;
    repository.regenerateIdentifier();
    if (!repository.save()) {
        repository = before;
        return InvalidationResult::SaveFailed;
    }
    return InvalidationResult::Invalidated;
}

}  // namespace kestrova
