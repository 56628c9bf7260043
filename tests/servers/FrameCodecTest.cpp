/*
 * Checks that frames written by FrameCodec come back as the same messages however the bytes are
 * cut up, and that undecodable bytes end in an error with a usable reason. The stream tests keep a
 * buffer as a receiver would: decode, drop the consumed bytes, and read more on NeedMore. The
 * error cases are a parameter table whose rows hold raw bytes and a fragment of the expected text.
 */
#include <gtest/gtest.h>

#include <string>

#include "FrameCodec.h"
#include "base.pb.h"
#include "poker.pb.h"

namespace localserver {
namespace {

// Puts an enveloped message between two plain ones with nothing in between, so a wrong consumed
// count for one frame spoils the next.
std::string threeFrames() {
    std::string stream;
    pb_cs_ping ping;
    ping.set_id(1001);
    FrameCodec::appendFrame(ping, stream);
    pb_sc_chat chat;
    chat.set_table_id(7);
    chat.set_text("hello");
    FrameCodec::appendEnvelopeFrame(chat, 42, 7, stream);
    pb_cs_show_hand show;  // every field optional: an empty body is a whole message
    FrameCodec::appendFrame(show, stream);
    return stream;
}

// Feeds the stream the way a socket might, `step` bytes per read, and decodes what it can.
std::vector<std::string> decodeInSteps(const std::string& stream, size_t step) {
    std::vector<std::string> names;
    std::string buffer;
    for (size_t at = 0; at < stream.size(); at += step) {
        buffer.append(stream, at, step);
        // One read can complete several frames, so decoding goes on until NeedMore. After the last
        // frame this also decodes an empty buffer, which must be NeedMore and not an error.
        for (;;) {
            DecodedFrame frame = FrameCodec::decode(buffer.data(), buffer.size());
            if (frame.status != DecodedFrame::Status::Message) {
                EXPECT_EQ(frame.status, DecodedFrame::Status::NeedMore);
                break;
            }
            names.push_back(frame.message->GetDescriptor()->full_name());
            // Leaves the next frame's first byte at the front of the buffer, where decode expects
            // it.
            buffer.erase(0, frame.consumed);
        }
    }
    EXPECT_TRUE(buffer.empty());
    return names;
}

TEST(FrameCodecTest, DecodesFramesSplitAtEveryByteOrAllAtOnce) {
    const std::string stream = threeFrames();
    // The chat was sent in an envelope but is expected under its own name: decode hands out the
    // inner message.
    const std::vector<std::string> expected = {"pb_cs_ping", "pb_sc_chat", "pb_cs_show_hand"};
    EXPECT_EQ(decodeInSteps(stream, 1), expected);
    EXPECT_EQ(decodeInSteps(stream, stream.size()), expected);
}

TEST(FrameCodecTest, OpensEnvelopes) {
    std::string stream;
    pb_sc_pong pong;
    pong.set_id(77);
    FrameCodec::appendEnvelopeFrame(pong, 42, 0, stream);
    DecodedFrame frame = FrameCodec::decode(stream.data(), stream.size());
    ASSERT_EQ(frame.status, DecodedFrame::Status::Message);
    // Must stay an ASSERT: the static_cast below does no check of its own and is valid only for
    // this type.
    ASSERT_EQ(frame.message->GetDescriptor()->full_name(), "pb_sc_pong");
    EXPECT_EQ(static_cast<const pb_sc_pong&>(*frame.message).id(), 77u);
}

struct BadStream {
    std::string bytes;
    const char* error;
};

// GoogleTest finds this by argument type and prints the reason instead of the raw bytes of the
// struct.
void PrintTo(const BadStream& c, std::ostream* out) {
    *out << c.error;
}

class UndecodableStreams : public ::testing::TestWithParam<BadStream> {};

TEST_P(UndecodableStreams, AreReportedWithTheirReason) {
    const DecodedFrame frame = FrameCodec::decode(GetParam().bytes.data(), GetParam().bytes.size());
    ASSERT_EQ(frame.status, DecodedFrame::Status::Error);
    EXPECT_NE(frame.error.find(GetParam().error), std::string::npos) << frame.error;
}

std::string frameOf(const std::string& name, const std::string& body) {
    std::string out;
    FrameCodec::appendRawFrame(name, body, out);
    return out;
}

// Literals with zero bytes need an explicit length, or the string would end at the first zero. In
// the last row a one-letter name is followed by a body length of 0x7fffffff: it must be refused on
// the length alone, not answered with NeedMore while a body that size is awaited.
INSTANTIATE_TEST_SUITE_P(
    Cases, UndecodableStreams,
    ::testing::Values(BadStream{"GET / HTTP/1.1\r\n", "HTTP GET"},
                      BadStream{std::string("\x16\x03\x01\x00\x2f", 5), "TLS"},
                      BadStream{std::string("\x00\x00\x01\x00", 4) + std::string(256, 'x'), "256 (0x100)"},
                      BadStream{frameOf("", ""), "empty message type name"},
                      BadStream{frameOf("pb_no_such_message", ""), "unknown message type"},
                      BadStream{frameOf("pb_cs_ping", ""), "malformed pb_cs_ping"},  // required id missing
                      BadStream{std::string("\x00\x00\x00\x01p\x7f\xff\xff\xff", 9), "too large"}));

// The outer frame is well formed and its type is known, so the error has to come from looking up
// the key, and must name that key.
TEST(FrameCodecTest, AnEnvelopeOfAnUnknownTypeIsAnError) {
    pb_sr_envelope envelope;
    envelope.set_to_player_id(1);
    envelope.set_key("pb_no_such_message");
    envelope.set_value("");
    std::string stream;
    FrameCodec::appendFrame(envelope, stream);
    const DecodedFrame frame = FrameCodec::decode(stream.data(), stream.size());
    ASSERT_EQ(frame.status, DecodedFrame::Status::Error);
    EXPECT_NE(frame.error.find("pb_no_such_message"), std::string::npos);
}

}  // namespace
}  // namespace localserver
