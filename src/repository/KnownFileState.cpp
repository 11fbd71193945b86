#include "repository/KnownFileState.h"

#include "repository/FileIO.h"

#include <crypto++/filters.h>
#include <crypto++/sha.h>
#include <sys/stat.h>

namespace kestrova {
namespace {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::int64_t>(info.st_size),
                        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

std::string sha256Of(const std::string& bytes)
{
    std::string digest;
    CryptoPP::SHA256 hash;
    CryptoPP::StringSource(bytes, true, new CryptoPP::HashFilter(hash, new CryptoPP::StringSink(digest)));
    return digest;
}

FileIdentity identityPart(const FileFingerprint& fingerprint)
{
    return {fingerprint.device, fingerprint.inode, fingerprint.size, fingerprint.modifiedNanoseconds};
}

}  // namespace

std::optional<FileFingerprint> FileFingerprint::of(const std::string& path)
{
    const std::optional<FileIdentity> identity = identityOf(path);
    const std::optional<std::string> bytes = readWholeFile(path);
    if (!identity || !bytes)
        return std::nullopt;
    return FileFingerprint{identity->device, identity->inode, identity->size, identity->modifiedNanoseconds,
                           sha256Of(*bytes)};
}

void KnownFileState::remember(const std::string& path, std::shared_ptr<const std::string> content)
{
    path_ = path;
    fingerprint_ = FileFingerprint::of(path);
    content_ = fingerprint_ ? std::move(content) : nullptr;
}

void KnownFileState::forget()
{
    path_.clear();
    fingerprint_.reset();
    content_.reset();
}

bool KnownFileState::touchedOnDisk() const
{
    if (!fingerprint_)
        return false;
    const std::optional<FileIdentity> identity = identityOf(path_);
    return !identity || !(*identity == identityPart(*fingerprint_));
}

bool KnownFileState::changedOnDisk() const
{
    if (!fingerprint_)
        return false;
    if (touchedOnDisk())
        return true;
    // Same identity, size and time: only the bytes can tell a rewrite within the clock's step.
    const std::optional<FileFingerprint> now = FileFingerprint::of(path_);
    return !now || now->digest != fingerprint_->digest;
}

PasswordMap KnownFileState::base() const
{
    PasswordMap base;
    if (content_)
        base.parsePlaintext(*content_);
    return base;
}

}  // namespace kestrova
