#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrova {

// Starts libsodium once per process; throws std::runtime_error when it cannot start.
void initialiseSodium();

// Bytes that must not outlive their use: passphrases, PassKey material and decrypted plaintexts.
//
// The bytes live in libsodium's guarded allocations: pages of their own, locked into memory where
// the system allows it (so they are not written to swap), fenced by inaccessible pages, and wiped
// when released, whether by clear(), by growing into a larger allocation or by destruction. Copies
// are deep and secure alike. A buffer converts to a std::string_view for reading; nothing here
// makes an ordinary std::string of the bytes.
class SecureBuffer {
public:
    SecureBuffer() noexcept = default;
    // Copying bytes into a secure buffer is the safe direction, so it may happen implicitly; the
    // other way round always takes an explicit view().
    SecureBuffer(std::string_view bytes);
    SecureBuffer(const char* bytes) : SecureBuffer(std::string_view(bytes)) {}
    SecureBuffer(const std::string& bytes) : SecureBuffer(std::string_view(bytes)) {}
    SecureBuffer(const SecureBuffer& other);
    SecureBuffer(SecureBuffer&& other) noexcept;
    SecureBuffer& operator=(const SecureBuffer& other);
    SecureBuffer& operator=(SecureBuffer&& other) noexcept;
    ~SecureBuffer();

    // Takes the bytes of an ordinary string (a value from a text field, a library that returns
    // strings) and wipes the string, so that the only copy left is this one.
    static SecureBuffer takeFrom(std::string& bytes);

    std::string_view view() const noexcept { return {data_, size_}; }
    operator std::string_view() const noexcept { return view(); }
    const char* data() const noexcept { return data_; }
    char* data() noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return size_ == 0; }

    // Room for `capacity` bytes without another allocation.
    void reserve(std::size_t capacity);
    // Cuts to `size` bytes or lengthens with zero bytes; the bytes cut off are wiped.
    void resize(std::size_t size);
    SecureBuffer& append(std::string_view bytes);
    SecureBuffer& operator=(std::string_view bytes);
    // Wipes and releases the bytes.
    void clear() noexcept;

    // Compares in time that depends on the lengths only, not on where the bytes first differ.
    friend bool operator==(const SecureBuffer& buffer, std::string_view other) noexcept;

private:
    void reallocate(std::size_t capacity);

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace kestrova
