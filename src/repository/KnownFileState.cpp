/*
 * Takes a snapshot of a repository file and later checks the file against it. The snapshot holds
 * the file's stat identity and times, plus a hash of its bytes when the file is below DigestLimit.
 * remember stores the path, the fingerprint and the plaintext content, and drops the content when
 * no fingerprint could be taken. changedOnDisk compares the cheap stat fields first and rereads
 * the file for the digest only when they all match. base turns the remembered content into a
 * PassworkMap for the merge.
 */
#include "repository/KnownFileState.h"

#include "repository/FileIO.h"

#include <functional>
#include <string_view>
#include <sys/stat.h>

namespace kestrova {
namespace {

std::int64_t nanoseconds(const struct timespec& time)
{
    // Seconds are scaled to nanoseconds and the fraction is added: 2 s and 500 ns give 2000000500.
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The identity and times of the file; nothing when it is not there.
std::optional<FileFingerprint> statusOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    FileFingerprint fingerprint;
    fingerprint.device = static_cast<std::uint64_t>(info.st_dev);
    fingerprint.inode = static_cast<std::uint64_t>(info.st_ino);
    fingerprint.size = static_cast<std::int64_t>(info.st_size);
    fingerprint.modifiedNanoseconds = nanoseconds(info.st_mtim);
    fingerprint.changedNanoseconds = nanoseconds(info.st_ctim);
    return fingerprint;
}

}  // namespace

std::optional<FileFingerprint> FileFingerprint::of(const std::string& path)
{
    std::optional<FileFingerprint> fingerprint = statusOf(path);
    // A missing file passes through as nothing, and a file at or above the limit keeps no digest,
    // so changedOnDisk never rereads it.
    if (!fingerprint || fingerprint->size >= DigestLimit)
        return fingerprint;
    const std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes)
        return std::nullopt;
    // Not a defence against an attacker (who could write anything): a check against accident.
    fingerprint->digest = std::hash<std::string_view>{}(*bytes);
    return fingerprint;
}

void KnownFileState::remember(const std::string& path, std::shared_ptr<const SecureBuffer> content)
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

bool KnownFileState::changedOnDisk() const
{
    if (!fingerprint_)
        return false;
    const std::optional<FileFingerprint> status = statusOf(path_);
    if (!status)
        return true;
    // The fresh stat result carries no digest, so the remembered digest is cleared before the
    // defaulted equality compares the remaining fields.
    FileFingerprint remembered = *fingerprint_;
    remembered.digest.reset();
    if (!(*status == remembered))
        return true;
    if (!fingerprint_->digest)
        return false;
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
