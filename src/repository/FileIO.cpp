#include "repository/FileIO.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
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

std::optional<std::string> readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The reported size is read straight into the string; then blocks until the end, so files
    // that grow or report no size still come whole.
    std::string bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        in.read(bytes.data(), size);
        bytes.resize(static_cast<size_t>(in.gcount()));
    }
    char block[1 << 16];
    while (in && (in.read(block, sizeof block) || in.gcount() > 0))
        bytes.append(block, static_cast<size_t>(in.gcount()));
    if (in.bad())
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

}  // namespace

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
    // A short name of its own, so that a target whose name is near the length limit still works.
    std::string temporary = (folder / ".kestrova-XXXXXX").string();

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
