#include "repository/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova {

bool canOpenForReading(const std::string& path)
{
    if (path.empty())
        return false;
    std::ifstream file(path, std::ios::binary);
    return file.is_open();
}

FileForReading checkFileForReading(const std::string& path, std::uintmax_t maxBytes)
{
    if (path.empty())
        return FileForReading::CannotOpen;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == EISDIR ? FileForReading::Folder : FileForReading::CannotOpen;
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    ::close(fd);
    if (!known)
        return FileForReading::CannotOpen;
    if (S_ISDIR(status.st_mode))
        return FileForReading::Folder;
    if (!S_ISREG(status.st_mode))
        return FileForReading::NotRegularFile;
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes)
        return FileForReading::TooLarge;
    return FileForReading::Readable;
}

namespace {

// Asks for transparent huge pages under the whole pages of a large buffer that is about to be
// written. A repository of a hundred thousand applications is tens of megabytes: taking them as
// fresh 4 KiB pages, each faulted in and cleared on its own, costs more than reading the file.
// The system may decline; the buffer works the same either way.
void adviseHugePages(char* buffer, std::size_t size)
{
    constexpr std::size_t LargeBuffer = std::size_t(8) << 20;
    if (size < LargeBuffer)
        return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(buffer) + page - 1) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(buffer) + size) / page * page;
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Closes a file descriptor when it goes, also when a reader's allocation throws.
class OpenFile {
public:
    explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

namespace {

// Reads the file at `path` to its end: `prepare` first gets the size the file reports (0 for none,
// such as a pipe's), then `readBlock(fd)` is called until it reports the end; it reads one block
// and returns what read() returned. Files that grow or report no size still come whole. False when
// the file cannot be opened or read.
template <typename Prepare, typename ReadBlock>
bool readToEnd(const std::string& path, Prepare prepare, ReadBlock readBlock)
{
    const OpenFile file(path);
    if (file.fd() < 0)
        return false;
    struct stat status {};
    const bool sized = ::fstat(file.fd(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
    prepare(sized ? static_cast<size_t>(status.st_size) : 0);
    while (true) {
        const ssize_t got = readBlock(file.fd());
        if (got == 0)
            return true;
        if (got < 0 && errno != EINTR)
            return false;
    }
}

}  // namespace

std::optional<std::string> readWholeFile(const std::string& path)
{
    // The bytes are appended block by block to a string that holds the reported size, so that no
    // page of a large file is filled with zeros before it is overwritten.
    std::string bytes;
    char block[1 << 16];
    const bool read = readToEnd(
        path,
        [&](size_t size) {
            bytes.reserve(size);
            adviseHugePages(bytes.data(), bytes.capacity());
        },
        [&](int fd) {
            const ssize_t got = ::read(fd, block, sizeof block);
            if (got > 0)
                bytes.append(block, static_cast<size_t>(got));
            return got;
        });
    if (!read)
        return std::nullopt;
    return bytes;
}

std::optional<SecureBuffer> readWholeFileSecurely(const std::string& path, const BlockVisitor& eachBlock)
{
    // Read straight into the buffer's spare room, which grows when a file outgrows its size, in
    // blocks small enough to stay in the processor's cache for the visitor.
    constexpr size_t Block = size_t(256) << 10;
    SecureBuffer bytes;
    const bool read = readToEnd(
        path,
        [&](size_t size) {
            if (size > 0)
                bytes.reserve(size + 1);
        },
        [&](int fd) {
            if (bytes.size() == bytes.capacity())
                bytes.reserve(std::max<size_t>(bytes.capacity() * 2, 4096));
            const size_t at = bytes.size();
            const ssize_t got = ::read(fd, bytes.data() + at, std::min(Block, bytes.capacity() - at));
            if (got > 0) {
                bytes.resize(at + static_cast<size_t>(got));
                if (eachBlock)
                    eachBlock(bytes.data() + at, static_cast<size_t>(got));
            }
            return got;
        });
    if (!read)
        return std::nullopt;
    return bytes;
}

namespace {

bool writeAll(int fd, const std::string& bytes)
{
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

void syncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A temporary file's name must stay within the file name limit of 255 bytes.
constexpr std::size_t MaxNameInPrefix = 200;

}  // namespace

std::string temporaryPrefix(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    return "." + name.substr(0, MaxNameInPrefix) + ".tmp-";
}

int removeStaleTemporaries(const std::string& path)
{
    std::error_code error;
    std::filesystem::path target(path);
    if (std::filesystem::exists(target, error))
        target = std::filesystem::canonical(target, error);
    if (error || target.filename().empty())
        return 0;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const std::string prefix = temporaryPrefix(target.string());
    // The random part of a temporary name is six characters (mkstemp).
    const std::size_t nameLength = prefix.size() + 6;
    int removed = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() == nameLength && name.starts_with(prefix) && it->is_regular_file(error) &&
            std::filesystem::remove(it->path(), error))
            ++removed;
    }
    return removed;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode)
{
    if (path.empty())
        return false;
    // Write through a symbolic link to the file it names, as writing in place would, and refuse
    // an existing file that may not be written.
    std::filesystem::path target(path);
    std::error_code error;
    if (std::filesystem::exists(target, error)) {
        if (::access(path.c_str(), W_OK) != 0)
            return false;
        target = std::filesystem::canonical(target, error);
        if (error)
            return false;
    }
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / (temporaryPrefix(target.string()) + "XXXXXX")).string();

    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder.string());
    return true;
}

}  // namespace kestrova
