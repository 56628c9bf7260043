#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

// The growable byte array of the session framing: the sender serialises frames into it, the
// receiver accumulates socket bytes in it. It grows by doubling and never shrinks.
class Buffer {
public:
    static constexpr std::uint32_t kDefaultCapacity = 1024;

    Buffer();
    explicit Buffer(std::uint32_t capacity);
    ~Buffer();
    Buffer(const Buffer& other);
    Buffer(Buffer&& other) noexcept;
    Buffer& operator=(Buffer other) noexcept;

    const std::uint8_t* data() const { return data_; }
    std::uint32_t capacity() const { return capacity_; }
    std::uint32_t length() const { return length_; }

    // Growth is refused (and logged) when the total would not fit the 32-bit sizes or the
    // memory cannot be had; the buffer is then left as it was and false or null returned.
    bool append(const void* bytes, std::size_t count);
    bool reserve(std::size_t needed);
    std::uint8_t* reserveWritable(std::size_t count);
    void commitWrite(std::size_t count);
    void erase(std::size_t count);
    void clear() { length_ = 0; }

private:
    bool reserveMore(std::size_t count);
    static void logRefusedGrowth(std::uint64_t capacity, std::uint64_t needed);

    std::uint8_t* data_ = nullptr;
    std::uint32_t capacity_ = 0;
    std::uint32_t length_ = 0;
};

// The hex dump of the bytes in use.
std::ostream& operator<<(std::ostream& stream, const Buffer& buffer);
