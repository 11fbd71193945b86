#pragma once

#include "repository/PasswordMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

// A file's identity and content as seen at one moment: device and inode, size, modification time
// and a SHA-256 digest of its bytes.
struct FileFingerprint {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::string digest;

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
    void remember(const std::string& path, std::shared_ptr<const std::string> content);
    void forget();
    bool isKnown() const { return fingerprint_.has_value(); }
    const std::string& path() const { return path_; }

    // Whether the file is no longer the one remembered: replaced, written, or gone. A file that
    // keeps its identity, size and time is read and its digest compared.
    bool changedOnDisk() const;
    // The cheaper half of that: whether the file was replaced, written (new size or time) or
    // removed, without reading it.
    bool touchedOnDisk() const;

    // The remembered content as a repository (an empty one when nothing is known).
    PasswordMap base() const;

private:
    std::string path_;
    std::optional<FileFingerprint> fingerprint_;
    std::shared_ptr<const std::string> content_;
};

}  // namespace kestrova
