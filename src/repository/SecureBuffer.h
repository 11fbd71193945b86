#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrova {

// Starts libsodium once per process; throws std::runtime_error when it cannot start.
void initialiseSodium();

// Bytes that must not outlive their use: passphrases, PassKey material and decrypted plaintexts.
//
// The bytes live in pages of their own, locked into memory where the system allows it (so they
// are not written to swap) and kept out of core dumps, between two inaccessible guard pages (an
// overrun stops the program instead of reaching beside the secret), and wiped when released,
// whether by clear(), by growing into a larger allocation or by destruction. Copies are deep and
// secure alike. A buffer converts to a std::string_view for reading; nothing here makes an
// ordinary std::string of the bytes.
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

    std::string_view view() const noexcept { return {pages_.data, size_}; }
    operator std::string_view() const noexcept { return view(); }
    const char* data() const noexcept { return pages_.data; }
    char* data() noexcept { return pages_.data; }
    std::size_t size() const noexcept { return size_; }
    // The bytes the buffer holds without another allocation: whole pages.
    std::size_t capacity() const noexcept { return pages_.usable; }
    bool empty() const noexcept { return size_ == 0; }

    // Room for `capacity` bytes without another allocation.
    void reserve(std::size_t capacity);
    // Cuts to `size` bytes or lengthens with zero bytes; the bytes cut off are wiped. Writing into
    // data() up to capacity() and then resizing to what was written is the way to fill a buffer
    // without a copy.
    void resize(std::size_t size);
    SecureBuffer& append(std::string_view bytes);
    SecureBuffer& operator=(std::string_view bytes);
    // Wipes and releases the bytes.
    void clear() noexcept;

    // Compares in time that depends on the lengths only, not on where the bytes first differ.
    friend bool operator==(const SecureBuffer& buffer, std::string_view other) noexcept;

private:
    // The pages of one allocation and the address space reserved around them.
    struct Pages {
        char* reservation = nullptr;
        std::size_t reserved = 0;
        char* data = nullptr;
        std::size_t usable = 0;

        static Pages allocate(std::size_t bytes);
        void release() noexcept;
    };

    void reallocate(std::size_t capacity);
    // Whether `byte` lies in this buffer's pages.
    bool holds(const char* byte) const noexcept;

    Pages pages_;
    std::size_t size_ = 0;
};

}  // namespace kestrova
