#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace kestrova {

// Whether a file can be opened for reading (false for an empty path).
bool canOpenForReading(const std::string& path);

// Reads a whole file as bytes; nothing when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path);

// Replaces `path` with `bytes` without ever leaving a half-written file behind: the bytes go to
// a temporary file in the same folder, which is flushed to disk and then renamed over the target.
// The file gets the given permission bits. On failure the old file is untouched and the result
// is false.
bool writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode = 0600);

}  // namespace kestrova
