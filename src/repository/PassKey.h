#pragma once

#include "platform/VolumeInfo.h"
#include "repository/PasswordMap.h"

#include <string>

namespace kestrova {

// A PassKey file (".pkf"): the TripleDES form of Encrypt, with a passphrase that is the same
// for every PassKey, of the plaintext
//   key + "***ID:" + identifier [+ BindingStart + file-system name + BindingSerial + serial]
// where key is the repository passphrase and identifier the repository identifier; the part in
// brackets binds the PassKey to the volume it was made on (serial in unsigned decimal).
class PassKey {
public:
    // "p3Wq£e<K9V5r§1D" with £ and § as the single Windows-1252 bytes 0xA3 and 0xA7.
    static const std::string Passphrase;
    // E9 E9 E9 E9 "ERROR" "@@@@@": what readPassKey gives for a PassKey that cannot be used.
    static const std::string ErrorMarker;
    static constexpr const char* IdentifierTag = "***ID:";
    static constexpr const char* BindingStart = "S84kB!GD6 '0aoK";
    static constexpr const char* BindingSerial = "{$ytba2;Y78Ex&P";

    // The volume port decides where a device-bound PassKey is accepted.
    explicit PassKey(const platform::VolumeInfo& volumes = platform::systemVolumeInfo());
    virtual ~PassKey() = default;

    // The PassKey material (key + "***ID:" + identifier) of the file at `path`. ErrorMarker when
    // the file is missing, damaged or not encrypted with the PassKey passphrase, and when it is
    // bound to a volume other than the one it is opened from; "" when its binding is cut short.
    // A file that decrypts but is no PassKey gives its whole plaintext. Never throws.
    SecureBuffer readPassKey(const std::string& path) const;

private:
    const platform::VolumeInfo& volumes_;
};

// A PassKey material split at "***ID:": without the tag the whole material is the key and the
// identifier is empty.
struct PassKeyMaterial {
    SecureBuffer key;
    std::string identifier;

    static PassKeyMaterial split(std::string_view material);
};

// The plaintext of a PassKey; bound to `volume` when it is given.
SecureBuffer passKeyPlaintext(std::string_view key, const std::string& identifier,
                             const platform::VolumeIdentity* volume = nullptr);

// Making a PassKey for the open repository ("Generate a Passkey").
struct PassKeyRequest {
    std::string path;             // the ".pkf" file to write
    bool hardwareBound = false;   // valid only when opened from the volume of `path`
    bool invalidateOld = false;   // give the repository a new identifier first
    bool andMode = false;         // PassKey file AND passphrase; otherwise OR
};

struct PassKeyGeneration {
    enum class Status {
        Generated,        // PassKey written and repository saved
        InvalidFileName,  // "File name seems to be not valid"
        InvalidVolume,    // "Volume name seems to be not valid"
        WriteFailed,      // the PassKey file could not be written
        SaveFailed,       // the repository could not be saved
    };
    Status status = Status::InvalidFileName;
    std::string message;  // for the user: the texts below for the status, or where the file is and how to use it
    platform::VolumeIdentity volume;  // the bound volume of a hardware PassKey
};

// Writes a PassKey for the repository's passphrase and identifier and saves the repository with
// the new access mode (lock flag on for AND, off for OR). With `invalidateOld` the repository
// gets a new identifier before the file is written, so that every earlier PassKey stops
// matching. When anything fails the repository keeps its identifier and lock flag, and a
// half-made PassKey file is removed.
PassKeyGeneration generatePassKey(PasswordMap& repository, const PassKeyRequest& request,
                                  const platform::VolumeInfo& volumes = platform::systemVolumeInfo());

// Texts of the PassKey commands, in English (callers translate them).
namespace passkey_text {
inline constexpr const char* Generated = "Passkey generated. Repository Saved.";
inline constexpr const char* InvalidFileName = "File name seems to be not valid";
inline constexpr const char* InvalidVolume = "Volume name seems to be not valid";
inline constexpr const char* SaveError = "Save Error : check file path";
inline constexpr const char* GeneratedIn = "Your PassKey file is generated in ";
inline constexpr const char* BoundTo = "It is valid only if it is opened in the device present in ";
inline constexpr const char* AnyDevice = "It is valid on any device\n";
inline constexpr const char* AndUse =
    "To access to repository at program startup, you must to open this file AND enter the passphrase\n";
inline constexpr const char* OrUse =
    "To access to repository at program startup, you must to open this file OR enter the passphrase\n";
inline constexpr const char* InvalidateRefused =
    "The repository has a binding access with a PassKey,\nyou must Remove this dependency before to invalidate old PassKeys";
inline constexpr const char* InvalidateQuestion = "Are you sure that you want to invalidate all old PassKeys?";
inline constexpr const char* Invalidated = "PassKeys invalidation: Repository Saved.";
inline constexpr const char* RemoveQuestion = "Are you sure that you want to remove the PassKey's access dependency?";
inline constexpr const char* Loaded = "PassKey File loaded";
}  // namespace passkey_text

// "Invalidate" in the options: refused while the AND binding is on; otherwise a new identifier
// and a save. The identifier is restored when the save fails.
enum class InvalidationResult { Invalidated, RefusedWhileBound, SaveFailed };
InvalidationResult invalidatePassKeys(PasswordMap& repository);

}  // namespace kestrova
