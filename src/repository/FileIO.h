#pragma once

#include "repository/SecureBuffer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace kestrova {

// Whether a file can be opened for reading (false for an empty path).
bool canOpenForReading(const std::string& path);

// What is found at a path that is about to be read whole.
enum class FileForReading {
    Readable,       // a regular file of at most the given size that opens for reading
    CannotOpen,     // missing, or no permission to read it
    Folder,         // a folder
    NotRegularFile, // a device, pipe or socket: its size is unknown or endless
    TooLarge,       // a regular file larger than the given size
};

// Tests `path` before it is read whole, so that a reader never waits on a pipe or fills memory
// from a device or an oversized file. Does not block, even on a pipe with no writer.
FileForReading checkFileForReading(const std::string& path, std::uintmax_t maxBytes);

// Reads a whole file as bytes; nothing when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path);
// The same into a secure buffer, for a file that is to be decrypted where it lies. `eachBlock`,
// when given, sees every block as soon as it has been read (and may change it in place).
using BlockVisitor = std::function<void(char* block, std::size_t size)>;
std::optional<SecureBuffer> readWholeFileSecurely(const std::string& path, const BlockVisitor& eachBlock = {});

// Replaces `path` with `bytes` without ever leaving a half-written file behind: the bytes go to
// a temporary file in the same folder, named after the target (see temporaryPrefix), which is
// flushed to disk and then renamed over the target. The file gets the given permission bits. On
// failure the old file is untouched and the result is false.
bool writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode = 0600);

// The start of the names of the temporary files that writeFileAtomically makes for `path`:
// "." + its file name (cut short when very long) + ".tmp-".
std::string temporaryPrefix(const std::string& path);

// Removes the temporary files a killed writer of `path` left behind. Only a writer that holds the
// file's writer lock (WriterLock.h) may call it: then no other writer's temporary file is live.
// The number of files removed.
int removeStaleTemporaries(const std::string& path);

}  // namespace kestrova
