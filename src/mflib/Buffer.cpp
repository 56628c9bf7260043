/*
 * Keeps bytes in one owned heap array, with the first length_ bytes in use and length_ never above
 * capacity_. Appending reserves room, copies and then commits the new length; a caller can also
 * take the reserve and commit steps itself and write into the array directly. Consumed bytes are
 * erased from the front, which moves the rest down. Any growth replaces the array, so pointers
 * obtained earlier are then invalid.
 */
#include "mflib/Buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "mflib/HexDump.h"
#include "mflib/MFLog.h"

namespace {
// Held in 64 bits so that sums and doublings can be compared with it before they are narrowed.
constexpr std::uint64_t kMaxCapacity = std::numeric_limits<std::uint32_t>::max();
}

Buffer::Buffer() : Buffer(kDefaultCapacity) {}

// Unlike reserve, this allocation throws when memory runs out. The array starts uninitialised with
// length 0.
Buffer::Buffer(std::uint32_t capacity) : data_(new std::uint8_t[capacity]), capacity_(capacity) {}

Buffer::~Buffer() {
    delete[] data_;
}

// The copy gets the full capacity, but only the bytes in use are copied.
Buffer::Buffer(const Buffer& other)
    : data_(new std::uint8_t[other.capacity_]), capacity_(other.capacity_), length_(other.length_) {
    if (length_ > 0) std::memcpy(data_, other.data_, length_);
}

// The source is left with a null array and zero sizes, so its destructor frees nothing and a later
// append of data allocates afresh.
Buffer::Buffer(Buffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      length_(std::exchange(other.length_, 0)) {}

// The argument is already a copy or a moved value, so swapping cannot fail, self-assignment works,
// and the old array is freed with the argument.
Buffer& Buffer::operator=(Buffer other) noexcept {
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(length_, other.length_);
    return *this;
}

// bytes must not point into this buffer: growth frees the old array before the copy is made.
bool Buffer::append(const void* bytes, std::size_t count) {
    std::uint8_t* target = reserveWritable(count);
    if (!target) return false;
    if (count > 0) std::memcpy(target, bytes, count);
    commitWrite(count);
    return true;
}

// needed is the total capacity, not the extra room. From 1024, a need of 1500 grows to 2048 and a
// need of 5000 to exactly 5000.
bool Buffer::reserve(std::size_t needed) {
    if (needed <= capacity_) return true;
    // Doubling keeps appends amortised; near the 32-bit limit the growth stops at the limit.
    const std::uint64_t doubled = 2 * static_cast<std::uint64_t>(capacity_);
    const std::uint64_t grown = std::max<std::uint64_t>(needed, doubled);
    const std::uint64_t newCapacity = std::min(grown, kMaxCapacity);
    // Tested before allocating, because newCapacity has been cut to the limit and would be too
    // small for the need.
    if (needed > kMaxCapacity) {
        logRefusedGrowth(newCapacity, needed);
        return false;
    }
    // The nothrow form turns a lack of memory into a false result while the old array is still in
    // place.
    auto* newData = new (std::nothrow) std::uint8_t[newCapacity];
    if (!newData) {
        logRefusedGrowth(newCapacity, needed);
        return false;
    }
    if (length_ > 0) std::memcpy(newData, data_, length_);
    delete[] data_;
    data_ = newData;
    capacity_ = static_cast<std::uint32_t>(newCapacity);
    return true;
}

// The length stays unchanged until commitWrite, so bytes written here do not count before that.
std::uint8_t* Buffer::reserveWritable(std::size_t count) {
    if (!reserveMore(count)) return nullptr;
    return data_ + length_;
}

void Buffer::commitWrite(std::size_t count) {
    // The length never passes the capacity, whatever the caller claims to have written.
    length_ += static_cast<std::uint32_t>(std::min<std::size_t>(count, capacity_ - length_));
}

void Buffer::erase(std::size_t count) {
    if (count >= length_) {
        length_ = 0;
        return;
    }
    // The ranges may overlap, hence memmove: erasing 4 of 10 bytes moves the last 6 to the front.
    std::memmove(data_, data_ + count, length_ - count);
    length_ -= static_cast<std::uint32_t>(count);
}

// Here count is the extra room. The sum is made in 64 bits, so 4294967290 + 10 is refused instead
// of wrapping to 4.
bool Buffer::reserveMore(std::size_t count) {
    const std::uint64_t needed = static_cast<std::uint64_t>(length_) + count;
    if (needed > kMaxCapacity) {
        logRefusedGrowth(capacity_, needed);
        return false;
    }
    return reserve(static_cast<std::size_t>(needed));
}

// The first number is the attempted capacity when reserve refuses and the current one when
// reserveMore does.
void Buffer::logRefusedGrowth(std::uint64_t capacity, std::uint64_t needed) {
    MFLog(kLogError, __FILE__, __LINE__, "buffer capacity is %llu and should be at least %llu",
          static_cast<unsigned long long>(capacity), static_cast<unsigned long long>(needed));
}

std::ostream& operator<<(std::ostream& stream, const Buffer& buffer) {
    return stream << HexDump(buffer.data(), buffer.length());
}
