/*
 * Exercises SessionMessage at the byte level: a frame is a four-byte big-endian name length, the
 * type name, a four-byte big-endian body length and the protobuf body. Messages go through
 * serializeBytes into a Buffer or are framed by the test helpers, then deserialize reads the bytes
 * back. Its result steers a reader: a positive count is what to drop from the front of the buffer,
 * 0 means wait for more bytes, and -1 means the stream cannot be decoded. Decoded holders sit in
 * the shared autorelease pool, which the fixture drains after each test. Much of what is checked
 * is the text logged to standard error, captured around the calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "base.pb.h"
#include "engine/base/AutoreleasePool.h"
#include "mflib/Buffer.h"
#include "mflib/HexDump.h"
#include "net/SessionMessage.h"
#include "poker.pb.h"

namespace {

using nettest::appendBigEndian32;
using nettest::Bytes;
using nettest::frameOf;
using nettest::rawFrame;
using testing::HasSubstr;
using testing::Not;

// Tests clear has_dealt on a copy of this state to get a body that parses but lacks a required
// field. The nested player makes the content comparisons cover a repeated submessage too.
pb_table_state sampleTableState() {
    pb_table_state state;
    state.set_table_id(4242);
    state.set_hand_id(77);
    state.set_round_id(3);
    state.set_state_id(19);
    state.set_state(FLOP);
    state.set_has_dealt(true);
    state.set_min_raise(40);
    pb_player* player = state.add_players();
    player->set_id(1001);
    player->set_name("Ana");
    player->set_seat(2);
    player->set_stack(960);
    return state;
}

pb_hp_cm_server sampleAction() {
    pb_hp_cm_server command;
    command.set_to_table_id(4242);
    command.set_from_player_id(1001);
    command.set_message_id(5);
    pb_cs_action* action = command.mutable_action();
    action->set_round_id(3);
    action->set_action(RAISE);
    action->set_amount(520);
    action->set_message_id(5);
    action->set_hand_id(77);
    return command;
}

// The key is the type name of the inner message and the value its serialized body. Neither is
// checked here, so tests can also build envelopes that cannot be opened.
pb_sr_envelope envelopeAround(const std::string& key, const std::string& value) {
    pb_sr_envelope envelope;
    envelope.set_to_player_id(1001);
    envelope.set_key(key);
    envelope.set_value(value);
    envelope.set_to_table_id(4242);
    return envelope;
}

// The message is borrowed: the autorelease pool holds it, so it is valid until the pool is drained
// in TearDown and must not be deleted by a test.
struct Decoded {
    int result = 0;
    SessionMessage* message = nullptr;
    std::string log;
};

// Captures standard error around the one call, so the log holds only what deserialize wrote.
// GoogleTest allows one such capture at a time, so this must not be called while a test has its
// own capture open.
Decoded decode(const Bytes& bytes) {
    Decoded decoded;
    testing::internal::CaptureStderr();
    decoded.result = SessionMessage::deserialize(bytes.data(), bytes.size(), &decoded.message);
    decoded.log = testing::internal::GetCapturedStderr();
    return decoded;
}

class SessionMessageTest : public testing::Test {
protected:
    void TearDown() override { engine::AutoreleasePool::shared().drain(); }
};

TEST_F(SessionMessageTest, SerializedFrameHasTheWireLayout) {
    pb_cs_ping ping;
    ping.set_id(7);
    SessionMessage holder(new pb_cs_ping(ping));
    Buffer buffer;

    testing::internal::CaptureStderr();
    SessionMessage::serializeBytes(holder, buffer);
    const std::string log = testing::internal::GetCapturedStderr();

    // The name has 10 characters and the body 2 bytes: 0x08 is the tag of field 1 as a varint,
    // 0x07 its value. With two length fields of 4 bytes that makes 4 + 10 + 4 + 2 = 20, the
    // bufsize expected in the log.
    const Bytes expected = {0, 0, 0, 10, 'p', 'b', '_', 'c', 's', '_', 'p', 'i', 'n', 'g', 0, 0, 0, 2, 0x08, 0x07};
    EXPECT_EQ(Bytes(buffer.data(), buffer.data() + buffer.length()), expected);
    EXPECT_THAT(log, HasSubstr("SessionMessage.cpp:"));
    EXPECT_THAT(log, HasSubstr(": sid=pb_cs_ping, size=2, bufsize=20\n"));
    EXPECT_THAT(log, Not(HasSubstr("Body size of message is 0 bytes")));
}

TEST_F(SessionMessageTest, SerializeAppendsAfterWhatTheBufferHolds) {
    Buffer buffer;
    const std::uint8_t existing[] = {9, 9, 9};
    buffer.append(existing, sizeof existing);
    SessionMessage holder(new pb_hp_cm_server(sampleAction()));

    testing::internal::CaptureStderr();
    SessionMessage::serializeBytes(holder, buffer);
    const std::string log = testing::internal::GetCapturedStderr();

    const Bytes frame = frameOf(sampleAction());
    ASSERT_EQ(buffer.length(), 3 + frame.size());
    EXPECT_EQ(Bytes(buffer.data() + 3, buffer.data() + buffer.length()), frame);
    // The logged bufsize is the length of the whole buffer, including the 3 bytes that were there
    // before, not the length of the new frame.
    EXPECT_THAT(log, HasSubstr("bufsize=" + std::to_string(buffer.length()) + "\n"));
}

TEST_F(SessionMessageTest, EmptyBodyIsReportedAndStillFramed) {
    // No field is set, so the body serializes to nothing. The frame still carries the name and a
    // body length of 0, which a reader needs to find the next frame.
    SessionMessage holder(new pb_cs_show_hand());
    Buffer buffer;

    testing::internal::CaptureStderr();
    SessionMessage::serializeBytes(holder, buffer);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(Bytes(buffer.data(), buffer.data() + buffer.length()), rawFrame("pb_cs_show_hand", ""));
    EXPECT_THAT(log, HasSubstr(": Body size of message is 0 bytes\n"));
}

TEST_F(SessionMessageTest, RoundTripKeepsTypeAndContent) {
    SessionMessage holder(new pb_hp_cm_server(sampleAction()));
    Buffer buffer;
    testing::internal::CaptureStderr();
    SessionMessage::serializeBytes(holder, buffer);
    testing::internal::GetCapturedStderr();

    SessionMessage* decoded = nullptr;
    ASSERT_EQ(SessionMessage::deserialize(buffer.data(), buffer.length(), &decoded), static_cast<int>(buffer.length()));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->getMessageName(), "pb_hp_cm_server");
    EXPECT_EQ(decoded->getMessage()->SerializeAsString(), sampleAction().SerializeAsString());
    // Decoded holders live until the end of the frame unless someone keeps them.
    EXPECT_TRUE(engine::AutoreleasePool::shared().contains(decoded));
}

TEST_F(SessionMessageTest, FrameSplitAtEveryByteDecodesOnceComplete) {
    const Bytes frame = frameOf(sampleTableState());
    // The split stops one byte short of the full frame, so the first call sees an incomplete
    // prefix, from no bytes at all up to all but the last. It must return 0 and leave the pointer
    // null; the second call then starts again from the front, as no bytes were consumed.
    for (std::size_t split = 0; split < frame.size(); ++split) {
        SCOPED_TRACE("split at byte " + std::to_string(split));
        Buffer received;
        received.append(frame.data(), split);
        SessionMessage* message = nullptr;
        EXPECT_EQ(SessionMessage::deserialize(received.data(), received.length(), &message), 0);
        EXPECT_EQ(message, nullptr);

        received.append(frame.data() + split, frame.size() - split);
        ASSERT_EQ(SessionMessage::deserialize(received.data(), received.length(), &message),
                  static_cast<int>(frame.size()));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->getMessage()->SerializeAsString(), sampleTableState().SerializeAsString());
    }
}

TEST_F(SessionMessageTest, SeveralFramesInOneReadDecodeInOrder) {
    pb_sc_pong pong;
    pong.set_id(12);
    pong.set_millis_diff(-40);
    const Bytes frames[] = {frameOf(sampleTableState()), frameOf(pong),
                            frameOf(envelopeAround("pb_sc_pong", pong.SerializeAsString()))};
    Buffer received;
    for (const Bytes& frame : frames) received.append(frame.data(), frame.size());

    std::vector<std::string> names;
    int consumed;
    SessionMessage* message = nullptr;
    // The read loop a caller needs: take the message, drop the consumed bytes, try again.
    // Overwriting the pointer loses nothing, since the pool still holds the earlier holders. The
    // loop ends with 0 on the emptied buffer; -1 would end it too, hence the check on consumed
    // below.
    while ((consumed = SessionMessage::deserialize(received.data(), received.length(), &message)) > 0) {
        names.push_back(message->getMessageName());
        received.erase(static_cast<std::size_t>(consumed));
    }
    EXPECT_EQ(consumed, 0);
    EXPECT_EQ(received.length(), 0u);
    // The third frame was an envelope, but its name comes out as that of the pong inside it.
    EXPECT_EQ(names, (std::vector<std::string>{"pb_table_state", "pb_sc_pong", "pb_sc_pong"}));
}

TEST_F(SessionMessageTest, WrongProtocolOnThePortIsNamed) {
    // Read as a name length, these first bytes would be huge: "GET " is 0x47455420, or 1195725856.
    // The protocol check therefore has to come before the length check, or the log would only
    // complain about the length, which the last expectation of the loop rules out.
    const struct {
        Bytes start;
        const char* expected;
    } cases[] = {
        {{'G', 'E', 'T', ' ', '/', ' '}, "deserializing HTTP GET as protobuf"},
        {{'P', 'O', 'S', 'T', ' ', '/'}, "deserializing HTTP POST as protobuf"},
        {{'H', 'E', 'A', 'D', ' ', '/'}, "deserializing HTTP HEAD as protobuf"},
        {{'C', 'O', 'N', 'N', 'E', 'C'}, "deserializing HTTP CONNECT as protobuf"},
        {{0x16, 0x03, 0x01, 0x00, 0xa5, 0x01}, "deserializing SSL raw bytes as protobuf"},
        {{0x80, 0x55, 0x01, 0x03, 0x01}, "deserializing SSL raw bytes as protobuf"},
        {{0x80, 0x62, 0x01, 0x03, 0x01}, "deserializing SSL raw bytes as protobuf"},
        {{0x80, 0x67, 0x01, 0x03, 0x01}, "deserializing SSL raw bytes as protobuf"},
        {{0x80, 0x73, 0x01, 0x03, 0x01}, "deserializing SSL raw bytes as protobuf"},
        {{0x80, 0x77, 0x01, 0x03, 0x01}, "deserializing SSL raw bytes as protobuf"},
        {{0x04, 0x01, 0x00, 0x50, 0x7f, 0x00}, "deserializing quorin as protobuf"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.expected);
        const Decoded decoded = decode(each.start);
        EXPECT_EQ(decoded.result, -1);
        EXPECT_EQ(decoded.message, nullptr);
        EXPECT_THAT(decoded.log, HasSubstr(std::string(": ") + each.expected + "\n"));
        EXPECT_THAT(decoded.log, Not(HasSubstr("name length too long")));
    }
}

TEST_F(SessionMessageTest, OverlongNameIsLoggedWithADumpOfAtMost256Bytes) {
    // The first four bytes announce a name of 256 bytes. The counter then fills the stream up to
    // 300 bytes, wrapping to 0 after 255, so there is more data than the dump may show.
    Bytes stream = {0, 0, 1, 0};
    for (int i = 0; stream.size() < 300; ++i) stream.push_back(static_cast<std::uint8_t>(i));

    const Decoded decoded = decode(stream);

    EXPECT_EQ(decoded.result, -1);
    std::ostringstream dump;
    dump << HexDump(stream.data(), 256);
    EXPECT_THAT(decoded.log, HasSubstr(": protobuff name length too long: 256 (0x100)\n" + dump.str()));
    // Nothing of the bytes past the first 256 is dumped.
    std::ostringstream longer;
    longer << HexDump(stream.data(), 257);
    EXPECT_THAT(decoded.log, Not(HasSubstr(longer.str())));
}

TEST_F(SessionMessageTest, ShortOverlongNameDumpsWhatThereIs) {
    // Only 5 bytes have arrived, yet the length alone settles the matter: the result is -1 at
    // once, not a wait for the rest of the name. The dump must stop at those 5 bytes and not read
    // on to 256.
    const Bytes stream = {0x12, 0x34, 0x56, 0x78, 'a'};
    const Decoded decoded = decode(stream);
    std::ostringstream dump;
    dump << HexDump(stream.data(), stream.size());
    EXPECT_EQ(decoded.result, -1);
    EXPECT_THAT(decoded.log, HasSubstr("protobuff name length too long: 305419896 (0x12345678)\n" + dump.str()));
}

TEST_F(SessionMessageTest, UndecodableFramesFailWithoutALogLine) {
    pb_table_state withoutHasDealt = sampleTableState();
    withoutHasDealt.clear_has_dealt();
    // These frames are complete, so waiting for more bytes would not help and the result is -1.
    // The protobuf library's own types are refused like unknown names, even with an empty body.
    // The body "\x08" is a field tag with no value after it, while "\x08\x05" is well formed but
    // leaves a required field unset.
    const struct {
        const char* what;
        Bytes frame;
    } cases[] = {
        {"empty name", rawFrame("", "")},
        {"unknown name", rawFrame("pb_no_such_message", "")},
        {"name of a field, not a message", rawFrame("table_id", "")},
        {"the protobuf library's own type", rawFrame("google.protobuf.Empty", "")},
        {"the protobuf library's descriptor type", rawFrame("google.protobuf.FileDescriptorProto", "")},
        {"malformed body", rawFrame("pb_sc_pong", "\x08")},
        {"missing required field", rawFrame("pb_table_state", withoutHasDealt.SerializePartialAsString())},
        {"response without its code", rawFrame("pb_sc_response", "\x08\x05")},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const Decoded decoded = decode(each.frame);
        EXPECT_EQ(decoded.result, -1);
        EXPECT_EQ(decoded.message, nullptr);
        EXPECT_EQ(decoded.log, "");
    }
}

TEST_F(SessionMessageTest, IncompleteFramesWaitForMoreBytes) {
    Bytes hugeBody = {0, 0, 0, 10, 'p', 'b', '_', 's', 'c', '_', 'p', 'o', 'n', 'g'};
    appendBigEndian32(hugeBody, 1u << 20);
    // The unknown name shows the order of the checks: 9 body bytes are announced and 1 is there,
    // so the answer is still 0, and the name is turned down only once the frame is complete.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"part of the name length", {0, 0, 0}},
        {"empty name without its body length", {0, 0, 0, 0}},
        {"unknown name without its body", {0, 0, 0, 3, 'a', 'b', 'c', 0, 0, 0, 9, 1}},
        {"a megabyte announced, none there", hugeBody},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        EXPECT_EQ(decode(each.bytes).result, 0);
    }
}

TEST_F(SessionMessageTest, BodyTooLargeToReportIsRejectedAtOnce) {
    Bytes stream = {0, 0, 0, 10, 'p', 'b', '_', 's', 'c', '_', 'p', 'o', 'n', 'g'};
    // The frame would be 18 + 4294967280 = 4294967298 bytes long, more than the int result can
    // report, and just 2 if the sum were cut to 32 bits. Waiting for such a body would never end
    // in a usable count, so the answer is -1 and not 0.
    appendBigEndian32(stream, 0xFFFFFFF0u);
    EXPECT_EQ(decode(stream).result, -1);
}

TEST_F(SessionMessageTest, EmptyBodyOfAnAllOptionalTypeDecodes) {
    Bytes stream = rawFrame("pb_cs_show_hand", "");
    stream.push_back(0);  // the start of the next frame stays unread
    const Decoded decoded = decode(stream);
    // Two length fields of 4 bytes plus the 15 characters of the name; the 24th byte is not
    // counted.
    ASSERT_EQ(decoded.result, 8 + 15);
    EXPECT_EQ(decoded.message->getMessageName(), "pb_cs_show_hand");
    EXPECT_EQ(decoded.message->getMessage()->ByteSizeLong(), 0u);
}

TEST_F(SessionMessageTest, EnvelopeIsReplacedByItsInnerMessage) {
    // The count returned covers the outer frame, envelope included, although the message handed
    // out is the inner one. Opening an envelope logs nothing when it succeeds.
    const Bytes frame = frameOf(envelopeAround("pb_table_state", sampleTableState().SerializeAsString()));
    const Decoded decoded = decode(frame);
    ASSERT_EQ(decoded.result, static_cast<int>(frame.size()));
    EXPECT_EQ(decoded.message->getMessageName(), "pb_table_state");
    EXPECT_EQ(decoded.message->getMessage()->SerializeAsString(), sampleTableState().SerializeAsString());
    EXPECT_EQ(decoded.log, "");
}

TEST_F(SessionMessageTest, EnvelopesThatCannotBeOpenedAreRejected) {
    pb_table_state withoutHasDealt = sampleTableState();
    withoutHasDealt.clear_has_dealt();
    // Unlike a plain frame with the same defect, a bad envelope is logged twice: first the reason,
    // then the general line about the inner message. For a body that does not parse, the reason
    // includes the envelope as protobuf text, where the byte 0x08 appears as the octal escape
    // \010.
    const struct {
        pb_sr_envelope envelope;
        std::string expected;
    } cases[] = {
        {envelopeAround("pb_unknown_thing", "\x08\x01"), ": no message type of name: pb_unknown_thing\n"},
        {envelopeAround("google.protobuf.FileDescriptorProto", ""),
         ": no message type of name: google.protobuf.FileDescriptorProto\n"},
        {envelopeAround("pb_sc_pong", "\x08"),
         ": failed to deserialize message of type: pb_sc_pong msg: to_player_id: 1001 key: \"pb_sc_pong\" "
         "value: \"\\010\" to_table_id: 4242\n"},
        {envelopeAround("pb_table_state", withoutHasDealt.SerializePartialAsString()),
         ": failed to deserialize message of type: pb_table_state msg: "},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.envelope.key());
        const Decoded decoded = decode(frameOf(each.envelope));
        EXPECT_EQ(decoded.result, -1);
        EXPECT_EQ(decoded.message, nullptr);
        EXPECT_THAT(decoded.log, HasSubstr(each.expected));
        EXPECT_THAT(decoded.log, HasSubstr(": Unable to parse inner message from pb_sr_envelope\n"));
    }
}

TEST_F(SessionMessageTest, EnvelopeAddressingIsNotChecked) {
    pb_sr_envelope envelope = envelopeAround("pb_sc_xp", "\x08\x01");
    envelope.set_to_player_id(999999);
    envelope.clear_to_table_id();
    // The caller owns the returned message, hence the unique_ptr. A player id of another value and
    // a missing table id make no difference to the result.
    std::unique_ptr<google::protobuf::Message> inner(SessionMessage::envelopeToMessage(envelope));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetDescriptor()->full_name(), "pb_sc_xp");
}

TEST_F(SessionMessageTest, CopiesAreIndependentOfTheHolder) {
    SessionMessage holder(new pb_table_state(sampleTableState()));
    // The copy belongs to the caller, while getMessage returns the holder's own object, which must
    // not be deleted. Cloning through the base class reference still yields the concrete type, as
    // the descriptor shows.
    std::unique_ptr<google::protobuf::Message> copy(holder.getMessageCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), holder.getMessage());
    EXPECT_EQ(copy->SerializeAsString(), sampleTableState().SerializeAsString());
    std::unique_ptr<google::protobuf::Message> clone(cloneProtobufMessage(*copy));
    EXPECT_EQ(clone->GetDescriptor(), pb_table_state::descriptor());
}

TEST_F(SessionMessageTest, EmptyHolderHasNoNameNoCopyAndNoFrame) {
    // A holder without a message can be passed to each of these calls: the name is empty, the copy
    // is null, and serializeBytes appends nothing, not even a zero length.
    SessionMessage empty;
    Buffer buffer;
    testing::internal::CaptureStderr();
    EXPECT_EQ(empty.getMessageCopy(), nullptr);
    SessionMessage::serializeBytes(empty, buffer);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(empty.getMessageName(), "");
    EXPECT_EQ(buffer.length(), 0u);
    EXPECT_THAT(log, HasSubstr(": Can't create copy of NULL message!\n"));
}

TEST_F(SessionMessageTest, ADroppedHolderLendsItsMemoryToTheNextOneOnItsThread) {
    auto* first = new SessionMessage(new pb_cs_ping());
    // Only the address is kept for the comparison, as the holder is gone after release. Nothing
    // may create another holder on this thread between the release and the next new, or it could
    // take the memory first.
    const void* memory = first;
    first->release();
    auto* second = new SessionMessage(new pb_sc_pong());
    EXPECT_EQ(static_cast<const void*>(second), memory);
    EXPECT_EQ(second->getMessageName(), "pb_sc_pong");
    second->release();
}

TEST_F(SessionMessageTest, HoldersDroppedOnAThreadThatEndsAreFreedWithIt) {
    // The leak check of the sanitizer build sees what the ended thread kept.
    std::size_t decoded = 0;
    // Draining on each pass drops the holder just decoded, so the thread ends with no decoded
    // message pending. The plain counter needs no lock because it is read only after join.
    std::thread worker([&decoded] {
        const Bytes frame = frameOf(sampleAction());
        for (int i = 0; i < 100; ++i) {
            SessionMessage* message = nullptr;
            if (SessionMessage::deserialize(frame.data(), frame.size(), &message) > 0) ++decoded;
            engine::AutoreleasePool::shared().drain();
        }
    });
    worker.join();
    EXPECT_EQ(decoded, 100u);
}

}  // namespace
