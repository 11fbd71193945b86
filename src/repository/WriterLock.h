#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace kestrova {

// The lock that makes the writers of one file take turns: the program's window, any number of
// command-line runs, on this machine. It is an advisory lock (flock) on a small owner-only lock
// file beside the file, "." + its name + ".lock", which stays there between writers. Whoever
// holds it may read, change and replace the file, and clears the temporary files that a killed
// writer left behind when taking it.
//
// Two WriterLocks of the same file exclude each other also within one process, so a holder must
// not take the same lock a second time.
class WriterLock {
public:
    static constexpr std::chrono::milliseconds DefaultWait{10'000};

    enum class Failure {
        Busy,        // another writer held it for the whole wait
        Unavailable  // the lock file cannot be made or opened (e.g. a read-only folder)
    };

    // Takes the lock of `path`, waiting up to `wait` for another holder to finish.
    static WriterLock acquire(const std::string& path, std::chrono::milliseconds wait = DefaultWait);

    WriterLock(WriterLock&& other) noexcept;
    WriterLock& operator=(WriterLock&& other) noexcept;
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    ~WriterLock();

    bool held() const { return fd_ >= 0; }
    explicit operator bool() const { return held(); }
    // Why the lock was not taken; only meaningful when it is not held.
    Failure failure() const { return failure_; }
    // The lock file: "." + the file's name + ".lock" in the file's folder.
    static std::string lockPathFor(const std::string& path);

    // Gives the lock up before the end of the object's life.
    void release();

private:
    WriterLock(int fd, Failure failure) : fd_(fd), failure_(failure) {}

    int fd_ = -1;
    Failure failure_ = Failure::Busy;
};

}  // namespace kestrova
