#pragma once

#include <cstddef>
#include <ostream>

// A view of bytes for the error log: lines of 24 bytes, each with the address of its first
// byte, the bytes in hexadecimal and the same bytes as characters.
class HexDump {
public:
    static constexpr std::size_t kLineWidth = 24;

    HexDump(const void* start, std::size_t length)
        : start_(static_cast<const unsigned char*>(start)), length_(length) {}

    const unsigned char* start() const { return start_; }
    std::size_t length() const { return length_; }

private:
    const unsigned char* start_;
    std::size_t length_;
};

// Leaves the stream's number base decimal.
std::ostream& operator<<(std::ostream& stream, const HexDump& dump);
