#include "repository/SecureBuffer.h"

#include <sodium.h>

#include <algorithm>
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

SecureBuffer::SecureBuffer(std::string_view bytes)
{
    append(bytes);
}

SecureBuffer::SecureBuffer(const SecureBuffer& other) : SecureBuffer(other.view())
{
}

SecureBuffer::SecureBuffer(SecureBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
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
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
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
    // sodium_free wipes the whole allocation before it gives the pages back.
    if (data_)
        sodium_free(data_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

void SecureBuffer::reallocate(std::size_t capacity)
{
    initialiseSodium();
    auto* fresh = static_cast<char*>(sodium_malloc(capacity));
    if (!fresh)
        throw std::bad_alloc();
    if (size_ > 0)
        std::memcpy(fresh, data_, size_);
    const std::size_t size = size_;
    clear();
    data_ = fresh;
    size_ = size;
    capacity_ = capacity;
}

void SecureBuffer::reserve(std::size_t capacity)
{
    if (capacity > capacity_)
        reallocate(capacity);
}

void SecureBuffer::resize(std::size_t size)
{
    if (size > capacity_)
        reallocate(std::max(size, capacity_ * 2));
    if (size > size_)
        std::memset(data_ + size_, 0, size - size_);
    else if (size < size_)
        sodium_memzero(data_ + size, size_ - size);
    size_ = size;
}

SecureBuffer& SecureBuffer::append(std::string_view bytes)
{
    if (bytes.empty())
        return *this;
    if (size_ + bytes.size() > capacity_)
        reallocate(std::max(size_ + bytes.size(), capacity_ * 2));
    std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
    return *this;
}

SecureBuffer& SecureBuffer::operator=(std::string_view bytes)
{
    if (bytes.size() > capacity_ || (data_ && bytes.data() >= data_ && bytes.data() < data_ + capacity_)) {
        SecureBuffer copy(bytes);
        *this = std::move(copy);
        return *this;
    }
    resize(0);
    return append(bytes);
}

bool operator==(const SecureBuffer& buffer, std::string_view other) noexcept
{
    if (buffer.size() != other.size())
        return false;
    return other.empty() || sodium_memcmp(buffer.data(), other.data(), other.size()) == 0;
}

}  // namespace kestrova
