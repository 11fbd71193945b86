#include "repository/Login.h"

#include "repository/PassKey.h"

namespace kestrova {

namespace {

LoginAbort wrongPassphrase()
{
    return {LoginAbort::Kind::WrongPassphrase,
            {login_text::WrongPassphrase, login_text::ErrorCaption, MessageIcon::Error},
            WrongKeyExitCode,
            login_text::WrongPassphraseLog,
            ""};
}

// The log names the PassKey by its identifier: its key is (or was) a repository passphrase,
// and the log is readable with the passphrase every log shares, and shown in the main window.
LoginAbort wrongPassKey(const PassKeyMaterial& passKey)
{
    return {LoginAbort::Kind::WrongPassKey,
            {login_text::WrongPassKey, login_text::ProgramCaption, MessageIcon::Error},
            WrongKeyExitCode,
            login_text::WrongPassKeyLog,
            passKey.identifier + "\""};
}

LoginAbort failure()
{
    return {LoginAbort::Kind::Failure,
            {login_text::Failure, login_text::ErrorCaption, MessageIcon::Error},
            LoginFailureExitCode,
            login_text::WrongPassphraseLog,
            ""};
}

}  // namespace

LoginResult firstAccessLogin(const std::string& path, Cipher cipher, std::string_view passphrase,
                             std::string_view passKeyMaterial)
{
    const PassKeyMaterial passKey = PassKeyMaterial::split(passKeyMaterial);
    LoginResult result;
    PasswordMap repository(path, cipher);

    // A plaintext that is not a repository records no passphrase: it never counts as a match.
    auto verify = [&]() -> std::optional<LoginAbort> {
        if (passphrase.empty()) {
            // An unusable PassKey file is a wrong PassKey; its marker is no key to try.
            if (passKeyMaterial == PassKey::ErrorMarker)
                return wrongPassKey(passKey);
            const LoadResult loaded = repository.load(passKey.key);
            if (!loaded.isRepository() || passKey.identifier != repository.identifier())
                return wrongPassKey(passKey);
            result.storedPassphrase = *loaded.storedPassphrase;
        } else {
            const LoadResult loaded = repository.load(passphrase);
            if (!loaded.records(passphrase))
                return wrongPassphrase();
            result.storedPassphrase = *loaded.storedPassphrase;
        }
        if (repository.lockFlag()) {
            if (passKey.key != result.storedPassphrase || passKey.identifier != repository.identifier())
                return wrongPassKey(passKey);
            if (passphrase != result.storedPassphrase)
                return wrongPassphrase();
        }
        return std::nullopt;
    };

    try {
        result.abort = verify();
    } catch (...) {
        result.abort = failure();
    }
    if (result.abort)
        result.storedPassphrase.clear();
    else
        result.repository.emplace(std::move(repository));
    return result;
}

}  // namespace kestrova
