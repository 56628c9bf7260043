/*
 * Ties the deliberate garbage bytes to the frame decoder and pins down which switch settings are
 * accepted. Each garbage kind runs through both describeForeignStream and decode, so it has to be
 * named correctly and also refused as a frame. The switch test keeps one FaultSwitches object
 * throughout: the accepted settings come first and form the state that the refused ones are
 * compared against.
 */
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
    // An unknown kind gives an empty string, so isGarbageKind is the check to make before sending
    // anything.
    EXPECT_FALSE(isGarbageKind("smtp"));
    EXPECT_TRUE(garbageBytes("smtp").empty());
}

TEST(FaultSwitchesTest, SwitchesAreSetByNameAndBadValuesChangeNothing) {
    FaultSwitches switches;
    EXPECT_TRUE(applyFaultSwitch(switches, "drop_pongs", "1"));
    EXPECT_TRUE(switches.dropPongs);
    EXPECT_TRUE(applyFaultSwitch(switches, "drop_pongs", "off"));
    EXPECT_FALSE(switches.dropPongs);
    // The largest 32-bit value fits; the refused table tries one more, 4294967296, which must not
    // wrap to 0.
    EXPECT_TRUE(applyFaultSwitch(switches, "reject_actions", "4294967295"));
    EXPECT_EQ(switches.rejectActions, 4294967295u);
    EXPECT_TRUE(applyFaultSwitch(switches, "envelope", "always"));
    EXPECT_EQ(switches.envelope, EnvelopeMode::Always);
    // Empty is a valid value for this switch, while pong_delay_ms below refuses it.
    EXPECT_TRUE(applyFaultSwitch(switches, "garbage_on_join", ""));

    const struct {
        const char* key;
        const char* value;
    } refused[] = {
        {"drop_pongs", "maybe"},
        {"reject_actions", "4294967296"},
        {"reject_actions", "-1"},
        {"reject_code", "11"},
        {"pong_delay_ms", ""},
        {"envelope", "never"},
        {"garbage_on_join", "smtp"},
        {"no_such_switch", "1"},
        {"withhold_responses", "99999999999"},
    };
    for (const auto& c : refused) {
        // Copied afresh for each row, so a change is blamed on the row that made it. rejectActions
        // arrives here as 4294967295 and envelope as Always, set by the steps above.
        FaultSwitches before = switches;
        EXPECT_FALSE(applyFaultSwitch(switches, c.key, c.value)) << c.key << "=" << c.value;
        EXPECT_EQ(switches.rejectActions, before.rejectActions);
        EXPECT_EQ(switches.rejectCode, before.rejectCode);
        EXPECT_EQ(switches.envelope, before.envelope);
    }
}

}  // namespace
}  // namespace localserver
