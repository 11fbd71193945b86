#pragma once

#include "repository/PasswordMap.h"
#include "repository/Reporter.h"

#include <optional>
#include <string>

namespace kestrova {

// Why a first-access login ends the program, with everything the caller shows, logs and
// returns. The log line is translate(logMessage) + logDetail (the detail is data, not text).
struct LoginAbort {
    enum class Kind {
        WrongPassphrase,  // "Passphrase doesn't match. Program Abort.", exit -2
        WrongPassKey,     // "PassKey doesn't match. Program Abort.", exit -2
        Failure,          // an error raised while loading (a TripleDES file that fails its checks), exit -1
    };
    Kind kind = Kind::Failure;
    Report report;  // message box: text, caption and stop icon, in English
    int exitCode = -1;
    std::string logMessage;
    std::string logDetail;
};

struct LoginResult {
    std::optional<PasswordMap> repository;  // the loaded repository, when the login succeeded
    SecureBuffer storedPassphrase;          // the passphrase recorded in the repository
    std::optional<LoginAbort> abort;        // set when the login failed

    bool succeeded() const { return !abort; }
};

// The first-access login to the repository at `path`, read with `cipher`, given the
// typed passphrase and the PassKey material (as readPassKey gives it, "" when no PassKey was
// loaded). The material is split at "***ID:" into key and identifier.
//
// OR mode ("nofile"): a typed passphrase must equal the recorded one and the PassKey is
// ignored; with an empty passphrase the repository is loaded with the PassKey key and the
// PassKey identifier must equal the repository identifier.
// AND mode ("filelock"): in addition the PassKey key must equal the recorded passphrase and
// its identifier the repository identifier (else wrong PassKey), and then the typed passphrase
// must equal the recorded one (else wrong passphrase): an empty passphrase with a valid PassKey
// is a wrong passphrase.
// A file that does not load as a repository fails like a wrong key, and an unusable PassKey
// (readPassKey's error marker) with an empty passphrase is a wrong PassKey.
LoginResult firstAccessLogin(const std::string& path, Cipher cipher, std::string_view passphrase,
                             std::string_view passKeyMaterial);

// The texts of the login aborts, in English.
namespace login_text {
inline constexpr const char* WrongPassphrase = "Passphrase doesn't match. Program Abort.";
inline constexpr const char* WrongPassKey = "PassKey doesn't match. Program Abort.";
inline constexpr const char* Failure = "Passphrase/PassKey doesn't match. Program Abort.";
inline constexpr const char* ErrorCaption = "Error";
inline constexpr const char* ProgramCaption = "Kestrova";
inline constexpr const char* WrongPassphraseLog =
    "* WARNING: Login-Failed attempt (first access) to access to this repository with wrong passphrase";
inline constexpr const char* WrongPassKeyLog =
    "* WARNING: Login-Failed attempt (first access) to access to this repository with PassKey \"";
inline constexpr const char* BeginLog = "BEGIN: Kestrova is successfully starded ";
}  // namespace login_text

// Exit codes of the first-access aborts.
inline constexpr int WrongKeyExitCode = -2;
inline constexpr int LoginFailureExitCode = -1;

}  // namespace kestrova
