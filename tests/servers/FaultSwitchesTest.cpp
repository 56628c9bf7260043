#include <gtest/gtest.h>

#include "FaultSwitches.h"
#include "FrameCodec.h"

namespace localserver {
namespace {

// Each kind of wrong-protocol bytes must be recognised as what it pretends to be, so the client
// tests can reach every line of the client's wrong-protocol table.
TEST(FaultSwitchesTest, EveryKindOfGarbageIsRecognisedForWhatItIs) {
    const struct {
        const char* kind;
        const char* recognisedAs;
    } cases[] = {
        {"http", "HTTP GET"},
        {"post", "HTTP POST"},
        {"head", "HTTP HEAD"},
        {"connect", "HTTP CONNECT"},
        {"tls", "a TLS handshake"},
        {"sslv2", "an SSL version 2 client hello"},
        {"socks", "a SOCKS4 request"},
        {"long_name", "a name length of 256 (0x100)"},
        {"junk", "a name length of 3735928559 (0xdeadbeef)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(isGarbageKind(c.kind));
        const std::string bytes = garbageBytes(c.kind);
        EXPECT_EQ(FrameCodec::describeForeignStream(bytes.data(), bytes.size()), c.recognisedAs);
        EXPECT_EQ(FrameCodec::decode(bytes.data(), bytes.size()).status, DecodedFrame::Status::Error);
    }
    EXPECT_FALSE(isGarbageKind("smtp"));
    EXPECT_TRUE(garbageBytes("smtp").empty());
}

}  // namespace
}  // namespace localserver
