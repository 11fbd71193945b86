/*
 * Takes and gives up an exclusive flock on a lock file kept beside the guarded file, polling until
 * the holder lets go or the wait runs out. The object owns the lock file's descriptor. The lock
 * therefore lasts until release, the destructor or a move assignment closes it, and a moved-from
 * object holds nothing.
 */
#include "repository/WriterLock.h"

#include "repository/FileIO.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace kestrova {
namespace {

// How often a waiting writer tries again.
constexpr std::chrono::milliseconds RetryInterval{20};

}  // namespace

std::string WriterLock::lockPathFor(const std::string& path)
{
    const std::filesystem::path file(path);
    // A bare name such as "a.db" gives "./.a.db.lock"; "/x/a.db" gives "/x/.a.db.lock".
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    return (folder / ("." + file.filename().string() + ".lock")).string();
}

WriterLock WriterLock::acquire(const std::string& path, std::chrono::milliseconds wait)
{
    const std::string lockPath = lockPathFor(path);
    // O_NOFOLLOW refuses a symbolic link in the lock file's place, and O_CLOEXEC keeps the
    // descriptor out of started programs.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return WriterLock(-1, Failure::Unavailable);

    const auto giveUpAt = std::chrono::steady_clock::now() + wait;
    // Non-blocking tries are repeated every RetryInterval, and an interrupted try counts as busy.
    // With a zero wait, exactly one try is made before Busy is returned.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            return WriterLock(-1, Failure::Unavailable);
        }
        if (std::chrono::steady_clock::now() >= giveUpAt) {
            ::close(fd);
            return WriterLock(-1, Failure::Busy);
        }
        std::this_thread::sleep_for(RetryInterval);
    }
    // Holding the lock, no other writer's temporary file can be live.
    removeStaleTemporaries(path);
    // Failure::Busy is only a placeholder here; it is read only when the lock is not held.
    return WriterLock(fd, Failure::Busy);
}

WriterLock::WriterLock(WriterLock&& other) noexcept : fd_(other.fd_), failure_(other.failure_)
{
    other.fd_ = -1;
}

WriterLock& WriterLock::operator=(WriterLock&& other) noexcept
{
    if (this != &other) {
        // The lock this object already holds is given up before it takes over the other one's
        // descriptor.
        release();
        fd_ = other.fd_;
        failure_ = other.failure_;
        other.fd_ = -1;
    }
    return *this;
}

WriterLock::~WriterLock()
{
    release();
}

void WriterLock::release()
{
    if (fd_ < 0)
        return;
    // Closing the only descriptor of the lock file's open file gives the lock up.
    ::close(fd_);
    fd_ = -1;
}

}  // namespace kestrova
