/*
 * Checks the text HexDump streams for a byte range: lines of up to 24 bytes, each with the address
 * of its first byte, the hex values and the printable characters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "mflib/HexDump.h"

namespace {

std::string addressOf(const void* byte) {
    char text[32];
    // Padded to eight columns, but wider when the address needs more digits.
    std::snprintf(text, sizeof text, "%8jx", static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(byte)));
    return text;
}

std::string dumpOf(const std::vector<unsigned char>& bytes) {
    std::ostringstream out;
    out << HexDump(bytes.data(), bytes.size());
    return out.str();
}

TEST(HexDumpTest, FullAndShortLinesLineUp) {
    std::vector<unsigned char> bytes;
    const std::string text = "GET /index.html HTTP/1.1";  // 24 printable bytes
    bytes.assign(text.begin(), text.end());
    bytes.insert(bytes.end(), {0x00, 0x0a, 0x7f, 0x80, 0xff, 'z'});

    // The second line holds 6 of 24 bytes; the 18 absent ones take three columns each, 54 spaces,
    // so the text columns line up. Bytes outside printable ASCII appear as dots.
    const std::string expected =
        addressOf(&bytes[0]) +
        "   47 45 54 20 2f 69 6e 64 65 78 2e 68 74 6d 6c 20 48 54 54 50 2f 31 2e 31   GET /index.html HTTP/1.1\n" +
        addressOf(&bytes[24]) + "   00 0a 7f 80 ff 7a " + std::string(18 * 3, ' ') + "  .....z\n";
    EXPECT_EQ(dumpOf(bytes), expected);
}

TEST(HexDumpTest, ExactMultipleOfTheWidthHasNoEmptyLine) {
    const std::vector<unsigned char> bytes(48, 'a');
    const std::string dump = dumpOf(bytes);
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 2);
    EXPECT_EQ(dumpOf({}), "");
}

TEST(HexDumpTest, StreamIsDecimalAfterwards) {
    const unsigned char byte = 0xab;
    std::ostringstream out;
    // Left in hex, the stream would print 255 as ff.
    out << std::hex << HexDump(&byte, 1) << 255;
    EXPECT_EQ(out.str().substr(out.str().size() - 4), "\n255");
}

}  // namespace
