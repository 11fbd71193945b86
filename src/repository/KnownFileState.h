#pragma once

#include "repository/PasswordMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

// A file's identity and content as seen at one moment: device and inode, size, modification and
// status change times, and for files below DigestLimit a digest of its bytes.
//
// Every change of a file moves its status change time, which no program can set back, and a
// writer that replaces the file gives it a new inode. The times go in steps of the kernel's clock
// (a few milliseconds), so only a write within the same step as the one remembered, in place and
// of the same size, keeps all of these; the digest covers that for small files. A larger file
// cannot be read, changed and written again within one step, so reading it whole to digest it on
// every save would cost time for nothing.
struct FileFingerprint {
    static constexpr std::int64_t DigestLimit = 4 * 1024 * 1024;

    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;
    std::optional<std::uint64_t> digest;

    // The file at `path` now; nothing when it cannot be read.
    static std::optional<FileFingerprint> of(const std::string& path);

    bool operator==(const FileFingerprint&) const = default;
};

// What a window last loaded or saved of its repository file: the file's fingerprint and the
// content as the base of a three-way merge. Another writer (a command line, a synced folder) may
// replace the file meanwhile; changedOnDisk tells, and base gives what both sides started from.
class KnownFileState {
public:
    // Remembers the file at `path` as it is now and `content` (the plaintext just loaded from it
    // or saved into it) as the merge base.
    void remember(const std::string& path, std::shared_ptr<const SecureBuffer> content);
    void forget();
    bool isKnown() const { return fingerprint_.has_value(); }
    const std::string& path() const { return path_; }

    // Whether the file is no longer the one remembered: replaced, written, or gone.
    bool changedOnDisk() const;

    // The remembered content as a repository (an empty one when nothing is known).
    PasswordMap base() const;

private:
    std::string path_;
    std::optional<FileFingerprint> fingerprint_;
    std::shared_ptr<const SecureBuffer> content_;
};

}  // namespace kestrova
