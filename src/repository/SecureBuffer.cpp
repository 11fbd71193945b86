#include "repository/SecureBuffer.h"

#include <sodium.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace kestrova {

void initialiseSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium cannot start");
}

namespace {

std::size_t pageSize()
{
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t roundUp(std::size_t value, std::size_t unit)
{
    return (value + unit - 1) / unit * unit;
}

// Buffers from this size on are placed on 2 MiB boundaries and offered huge pages: a decrypted
// repository of tens of megabytes is then locked in with a few dozen page clears instead of
// thousands of small ones.
constexpr std::size_t HugePage = std::size_t(2) << 20;
constexpr std::size_t LargeBuffer = std::size_t(8) << 20;

}  // namespace

SecureBuffer::Pages SecureBuffer::Pages::allocate(std::size_t wanted)
{
    initialiseSodium();
    const std::size_t page = pageSize();
    const std::size_t usable = roundUp(std::max<std::size_t>(wanted, 1), page);
    const std::size_t slack = usable >= LargeBuffer ? HugePage : 0;
    const std::size_t reserved = usable + 2 * page + slack;
    void* mapping = ::mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    Pages pages{static_cast<char*>(mapping), reserved, static_cast<char*>(mapping) + page, usable};
    if (slack)
        pages.data = reinterpret_cast<char*>(roundUp(reinterpret_cast<std::uintptr_t>(pages.data), HugePage));
    if (::mprotect(pages.data, usable, PROT_READ | PROT_WRITE) != 0) {
        ::munmap(mapping, reserved);
        throw std::bad_alloc();
    }
    if (slack)
        ::madvise(pages.data, usable, MADV_HUGEPAGE);
    // Locking may be declined (a low locked-memory limit): the buffer then works the same, only
    // without that protection. sodium_mlock also keeps the pages out of core dumps.
    sodium_mlock(pages.data, usable);
    return pages;
}

void SecureBuffer::Pages::release() noexcept
{
    if (!reservation)
        return;
    // sodium_munlock wipes the pages before it unlocks them.
    sodium_munlock(data, usable);
    ::munmap(reservation, reserved);
    *this = {};
}

SecureBuffer::SecureBuffer(std::string_view bytes)
{
    append(bytes);
}

SecureBuffer::SecureBuffer(const SecureBuffer& other) : SecureBuffer(other.view())
{
}

SecureBuffer::SecureBuffer(SecureBuffer&& other) noexcept
    : pages_(std::exchange(other.pages_, {})), size_(std::exchange(other.size_, 0))
{
}

SecureBuffer& SecureBuffer::operator=(const SecureBuffer& other)
{
    if (this != &other)
        *this = other.view();
    return *this;
}

SecureBuffer& SecureBuffer::operator=(SecureBuffer&& other) noexcept
{
    if (this != &other) {
        clear();
        pages_ = std::exchange(other.pages_, {});
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SecureBuffer::~SecureBuffer()
{
    clear();
}

SecureBuffer SecureBuffer::takeFrom(std::string& bytes)
{
    SecureBuffer buffer(bytes);
    sodium_memzero(bytes.data(), bytes.capacity());
    bytes.clear();
    return buffer;
}

void SecureBuffer::clear() noexcept
{
    pages_.release();
    size_ = 0;
}

void SecureBuffer::reallocate(std::size_t capacity)
{
    Pages fresh = Pages::allocate(capacity);
    if (size_ > 0)
        std::memcpy(fresh.data, pages_.data, size_);
    pages_.release();
    pages_ = fresh;
}

void SecureBuffer::reserve(std::size_t capacity)
{
    if (capacity > this->capacity())
        reallocate(capacity);
}

void SecureBuffer::resize(std::size_t size)
{
    // Every byte past the size is zero (fresh pages are, and bytes cut off are wiped), so a
    // buffer lengthens without writing a byte.
    if (size > capacity())
        reallocate(std::max(size, capacity() * 2));
    else if (size < size_)
        sodium_memzero(pages_.data + size, size_ - size);
    size_ = size;
}

SecureBuffer& SecureBuffer::append(std::string_view bytes)
{
    if (bytes.empty())
        return *this;
    if (size_ + bytes.size() > capacity()) {
        // The bytes may be this buffer's own: they are found again in the new allocation.
        const bool own = holds(bytes.data());
        const std::size_t offset = own ? static_cast<std::size_t>(bytes.data() - pages_.data) : 0;
        reallocate(std::max(size_ + bytes.size(), capacity() * 2));
        if (own)
            bytes = {pages_.data + offset, bytes.size()};
    }
    std::memmove(pages_.data + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
    return *this;
}

SecureBuffer& SecureBuffer::operator=(std::string_view bytes)
{
    if (holds(bytes.data())) {
        // Bytes of its own move to the front in place, so that views of the buffer stay readable.
        std::memmove(pages_.data, bytes.data(), bytes.size());
        if (bytes.size() < size_)
            sodium_memzero(pages_.data + bytes.size(), size_ - bytes.size());
        size_ = bytes.size();
        return *this;
    }
    if (bytes.size() > capacity()) {
        SecureBuffer copy(bytes);
        *this = std::move(copy);
        return *this;
    }
    resize(0);
    return append(bytes);
}

bool SecureBuffer::holds(const char* byte) const noexcept
{
    return pages_.data && byte >= pages_.data && byte < pages_.data + capacity();
}

bool operator==(const SecureBuffer& buffer, std::string_view other) noexcept
{
    if (buffer.size() != other.size())
        return false;
    return other.empty() || sodium_memcmp(buffer.data(), other.data(), other.size()) == 0;
}

}  // namespace kestrova
