/*
 * Formats a byte range for a text stream by cutting it into lines of at most kLineWidth bytes and
 * writing them one after the other. The bytes are read while streaming, so they must still be
 * alive then.
 */
#include "mflib/HexDump.h"

#include <cstdint>
#include <cstdio>

namespace {

void writeLine(std::ostream& stream, const unsigned char* bytes, std::size_t count) {
    char field[32];
    std::snprintf(field, sizeof field, "%8jx   ", static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(bytes)));
    stream << field;
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(field, sizeof field, "%02x ", bytes[i]);
        stream << field;
    }
    // Pad a short last line so its character column lines up with the full ones.
    for (std::size_t i = count; i < HexDump::kLineWidth; ++i) stream << "   ";
    stream << "  ";
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char byte = bytes[i];
        // Only printable ASCII is shown; control bytes, 0x7f and everything above become dots, so
        // the dump cannot break the log's lines.
        stream << (byte < 0x20 || byte >= 0x7f ? '.' : static_cast<char>(byte));
    }
    stream << '\n';
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const HexDump& dump) {
    const unsigned char* bytes = dump.start();
    std::size_t left = dump.length();
    // An empty range writes no line; 30 bytes give one line of 24 and one of 6.
    while (left > 0) {
        const std::size_t count = left < HexDump::kLineWidth ? left : HexDump::kLineWidth;
        writeLine(stream, bytes, count);
        bytes += count;
        left -= count;
    }
    return stream << std::dec;
}
