/*
 * Checks a growable byte buffer: how its capacity follows the need, how bytes are appended,
 * written in place and erased, and how it copies and prints. Most tests start from a small
 * capacity so that growth happens within a few bytes, then compare length, capacity and content.
 * Writing in place takes two steps, reserveWritable for the room and commitWrite to make the bytes
 * count.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "mflib/Buffer.h"
#include "mflib/HexDump.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes contents(const Buffer& buffer) {
    return Bytes(buffer.data(), buffer.data() + buffer.length());
}

// Gives 1, 8, 15 and so on, wrapping at 256. As 7 is odd, a value repeats only after 256 bytes, so
// shifted content is noticed.
Bytes counting(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

TEST(BufferTest, StartsEmptyWithItsCapacity) {
    EXPECT_EQ(Buffer().capacity(), 1024u);
    EXPECT_EQ(Buffer().length(), 0u);
    EXPECT_EQ(Buffer(16).capacity(), 16u);
}

// Growth takes the larger of the need and twice the capacity. From 1024, appending 1000 and 100
// needs 1100 and gives 2048; another 1000 needs 2100 and gives 4096. An exact fit does not grow.
TEST(BufferTest, GrowsToTheNeedOrTwiceTheCapacity) {
    const struct {
        std::uint32_t initial;
        std::vector<std::size_t> appends;
        std::uint32_t expectedCapacity;
    } cases[] = {
        {1024, {5 * 1024}, 5 * 1024},    {1024, {1500}, 2048}, {1024, {1024}, 1024}, {1024, {1000, 100}, 2048},
        {1024, {1000, 100, 1000}, 4096}, {0, {10}, 10},        {16, {0}, 16},
    };
    for (const auto& each : cases) {
        Buffer buffer(each.initial);
        Bytes expected;
        for (std::size_t count : each.appends) {
            const Bytes bytes = counting(count);
            EXPECT_TRUE(buffer.append(bytes.data(), bytes.size()));
            expected.insert(expected.end(), bytes.begin(), bytes.end());
        }
        EXPECT_EQ(buffer.capacity(), each.expectedCapacity) << "from " << each.initial;
        EXPECT_EQ(contents(buffer), expected);
    }
}

TEST(BufferTest, ReserveNeverShrinks) {
    Buffer buffer(64);
    buffer.reserve(8);
    EXPECT_EQ(buffer.capacity(), 64u);
    buffer.reserve(100);
    EXPECT_EQ(buffer.capacity(), 128u);
}

TEST(BufferTest, WritesInPlaceAtTheEnd) {
    Buffer buffer(4);
    buffer.append("ab", 2);
    // Two bytes plus five need 7, and doubling 4 gives 8. The length stays 2 until commitWrite.
    std::uint8_t* at = buffer.reserveWritable(5);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at, buffer.data() + 2);
    EXPECT_EQ(buffer.length(), 2u);
    for (int i = 0; i < 5; ++i) at[i] = static_cast<std::uint8_t>('c' + i);
    buffer.commitWrite(5);
    EXPECT_EQ(contents(buffer), (Bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g'}));
    EXPECT_EQ(buffer.capacity(), 8u);
}

// Erasing more than the length, 9 of 5, just empties the buffer.
TEST(BufferTest, EraseMovesTheRestToTheFront) {
    const struct {
        std::size_t erased;
        Bytes left;
    } cases[] = {
        {0, {1, 2, 3, 4, 5}}, {2, {3, 4, 5}}, {4, {5}}, {5, {}}, {9, {}},
    };
    for (const auto& each : cases) {
        Buffer buffer(8);
        const Bytes bytes = {1, 2, 3, 4, 5};
        buffer.append(bytes.data(), bytes.size());
        buffer.erase(each.erased);
        EXPECT_EQ(contents(buffer), each.left) << "erasing " << each.erased;
        EXPECT_EQ(buffer.capacity(), 8u);
    }
}

TEST(BufferTest, ClearKeepsTheCapacity) {
    Buffer buffer(8);
    const Bytes bytes = counting(20);
    buffer.append(bytes.data(), bytes.size());
    buffer.clear();
    EXPECT_EQ(buffer.length(), 0u);
    EXPECT_EQ(buffer.capacity(), 20u);
}

TEST(BufferTest, GrowthBeyondThirtyTwoBitsIsRefusedAndLogged) {
    Buffer buffer(16);
    buffer.append("0123456789", 10);

    testing::internal::CaptureStderr();
    // The ten bytes already held count towards the need: 10 + 4294967295 is 4294967305, the number
    // in the first message.
    EXPECT_EQ(buffer.reserveWritable(std::numeric_limits<std::uint32_t>::max()), nullptr);
    // 10 + 4294967286 is exactly 2^32, one more than 32 bits hold. The source has far fewer bytes,
    // so the refusal must come before any copying.
    EXPECT_FALSE(buffer.append("x", std::numeric_limits<std::uint32_t>::max() - 9));
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_THAT(log, testing::HasSubstr(": buffer capacity is 16 and should be at least 4294967305\n"));
    EXPECT_THAT(log, testing::HasSubstr(": buffer capacity is 16 and should be at least 4294967296\n"));
    EXPECT_EQ(buffer.capacity(), 16u);
    EXPECT_EQ(contents(buffer), Bytes(std::begin("0123456789"), std::begin("0123456789") + 10));
}

TEST(BufferTest, CommitCannotPassTheCapacity) {
    Buffer buffer(4);
    buffer.reserveWritable(2);
    // The excess is cut off at the capacity instead of moving the length past the storage.
    buffer.commitWrite(100);
    EXPECT_EQ(buffer.length(), buffer.capacity());
}

TEST(BufferTest, CopiesOwnTheirBytes) {
    Buffer original(4);
    original.append("abc", 3);
    Buffer copy(original);
    Buffer assigned;
    assigned = original;
    // Erasing and overwriting the original would show up in the copies if they shared its storage.
    original.erase(3);
    original.append("zz", 2);
    EXPECT_EQ(contents(copy), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(contents(assigned), (Bytes{'a', 'b', 'c'}));

    Buffer moved(std::move(copy));
    EXPECT_EQ(contents(moved), (Bytes{'a', 'b', 'c'}));
}

TEST(BufferTest, PrintsAsTheHexDumpOfItsBytes) {
    Buffer buffer;
    const Bytes bytes = counting(30);
    buffer.append(bytes.data(), bytes.size());
    std::ostringstream printed;
    std::ostringstream dumped;
    printed << buffer;
    dumped << HexDump(buffer.data(), buffer.length());
    EXPECT_EQ(printed.str(), dumped.str());
    EXPECT_FALSE(printed.str().empty());
}

}  // namespace
