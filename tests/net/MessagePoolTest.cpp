/*
 * Checks that MessagePool recycles protobuf messages without mixing types, growing past its bounds
 * or letting old contents through. Some tests call take() and giveBack() directly; the others
 * decode whole frames with SessionMessage::deserialize, whose holder gives its message back to the
 * pool when it is released. Holders are autoreleased, so draining the autorelease pool is the step
 * that turns a delivered message into a spare, and spareCount() is read before and after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "NetTestSupport.h"
#include "base.pb.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "net/MessagePool.h"
#include "net/SessionMessage.h"
#include "poker.pb.h"

namespace {

using nettest::Bytes;
using nettest::frameOf;

// An empty player name leaves the field unset instead of setting it to "". The reuse test needs
// that to tell a cleared field from one left over.
pb_sc_chat chat(const std::string& text, const std::string& playerName) {
    pb_sc_chat line;
    line.set_table_id(4242);
    line.set_seat(3);
    line.set_text(text);
    if (!playerName.empty()) line.set_player_name(playerName);
    return line;
}

// Only the required fields and the seats.
pb_table_state tableState(int players) {
    pb_table_state state;
    state.set_table_id(4242);
    state.set_hand_id(77);
    state.set_round_id(3);
    state.set_state_id(19);
    state.set_state(TURN);
    state.set_has_dealt(false);
    for (int seat = 0; seat < players; ++seat) {
        pb_player* player = state.add_players();
        player->set_id(1001 + static_cast<std::uint64_t>(seat));
        player->set_name("Player with a rather long name " + std::to_string(seat));
        player->set_seat(static_cast<std::uint32_t>(seat));
    }
    return state;
}

class MessagePoolTest : public testing::Test {
protected:
    // Drains while the fixture's pool still exists, so that holders left by a test are released
    // here and not in a later test.
    void TearDown() override { engine::AutoreleasePool::shared().drain(); }

    // Decodes one whole frame through the pool; the holder is autoreleased.
    SessionMessage* decode(const Bytes& frame) {
        SessionMessage* message = nullptr;
        // The result is the number of bytes used, so a whole frame gives its own size. EXPECT is
        // used because ASSERT cannot stand in a function that returns a value.
        const int result = SessionMessage::deserialize(frame.data(), frame.size(), &message, pool.get());
        EXPECT_EQ(result, static_cast<int>(frame.size()));
        return message;
    }

    nettest::LogCapture noise;
    engine::RefPtr<MessagePool> pool = engine::RefPtr<MessagePool>::adopt(new MessagePool());
};

TEST_F(MessagePoolTest, SparesAreTakenAgainByTheirOwnTypeOnly) {
    const google::protobuf::Message& chatPrototype = pb_sc_chat::default_instance();
    google::protobuf::Message* first = pool->take(chatPrototype, pb_sc_chat::descriptor());
    pool->giveBack(first, pb_sc_chat::descriptor(), 10);
    EXPECT_EQ(pool->spareCount(), 1u);

    google::protobuf::Message* pong = pool->take(pb_sc_pong::default_instance(), pb_sc_pong::descriptor());
    EXPECT_NE(pong, first);
    EXPECT_EQ(pong->GetDescriptor(), pb_sc_pong::descriptor());
    // The pong taken in between left the chat spare alone, so the same object comes back. Taken
    // messages belong to the caller, which is why the test deletes both.
    EXPECT_EQ(pool->take(chatPrototype, pb_sc_chat::descriptor()), first);
    EXPECT_EQ(pool->spareCount(), 0u);
    delete pong;
    delete first;
}

TEST_F(MessagePoolTest, BigBodiesAndSparesBeyondTheBoundAreFreed) {
    const auto* type = pb_sc_chat::descriptor();
    pool->giveBack(new pb_sc_chat(), type, MessagePool::kMaxPooledBodySize + 1);
    EXPECT_EQ(pool->spareCount(), 0u);
    // Runs one time more than the bound allows; the last message is freed by giveBack() instead of
    // kept.
    for (std::size_t i = 0; i <= MessagePool::kMaxSparePerType; ++i) pool->giveBack(new pb_sc_chat(), type, 1);
    EXPECT_EQ(pool->spareCount(), MessagePool::kMaxSparePerType);
    // The bound on the bytes of all spares holds across types.
    const std::size_t bodySize = MessagePool::kMaxPooledBodySize;
    for (std::size_t i = 0; i <= MessagePool::kMaxSpareBytes / bodySize; ++i) {
        pool->giveBack(new pb_table_state(), pb_table_state::descriptor(), bodySize);
    }
    EXPECT_LT(pool->spareCount(), MessagePool::kMaxSparePerType + MessagePool::kMaxSpareBytes / bodySize);
}

TEST_F(MessagePoolTest, AReusedMessageHoldsOnlyTheNewFrame) {
    const struct {
        const char* what;
        Bytes before;
        Bytes after;
        std::string expected;
    } cases[] = {
        {"a field set before is gone", frameOf(chat("a long line of chat, longer than sixteen", "Ana")),
         frameOf(chat("ty", "")), chat("ty", "").SerializeAsString()},
        {"fewer repeated entries", frameOf(tableState(9)), frameOf(tableState(2)), tableState(2).SerializeAsString()},
        {"more repeated entries", frameOf(tableState(1)), frameOf(tableState(9)), tableState(9).SerializeAsString()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // Only the address is kept from the first decode. The drain releases the holder, and the
        // message lives on as the pool's single spare.
        const google::protobuf::Message* spare = decode(each.before)->getMessage();
        engine::AutoreleasePool::shared().drain();
        ASSERT_EQ(pool->spareCount(), 1u);

        SessionMessage* reused = decode(each.after);
        EXPECT_EQ(reused->getMessage(), spare);
        // Comparing the serialized bytes shows any leftover field or repeated entry: nine seats
        // decoded before two must leave exactly two.
        EXPECT_EQ(reused->getMessage()->SerializeAsString(), each.expected);
        // Read before the drain, which destroys the holder.
        const google::protobuf::Descriptor* type = reused->getMessageType();
        engine::AutoreleasePool::shared().drain();
        // The spare is dropped, so that the next case starts from none.
        delete pool->take(*spare, type);
        EXPECT_EQ(pool->spareCount(), 0u);
    }
}

TEST_F(MessagePoolTest, EnvelopeGoesBackAndItsInnerMessageIsDelivered) {
    pb_sr_envelope envelope;
    envelope.set_to_player_id(1001);
    envelope.set_to_table_id(4242);
    envelope.set_key("pb_sc_chat");
    envelope.set_value(chat("gl all", "Ana").SerializeAsString());
    SessionMessage* message = decode(frameOf(envelope));
    EXPECT_EQ(message->getMessageType(), pb_sc_chat::descriptor());
    EXPECT_EQ(message->getMessageName(), "pb_sc_chat");
    EXPECT_EQ(static_cast<const pb_sc_chat*>(message->getMessage())->text(), "gl all");
    // The envelope is a spare as soon as its inner message is decoded, while the chat is still
    // held. The drain releases the holder and makes it two.
    EXPECT_EQ(pool->spareCount(), 1u);  // the envelope
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(pool->spareCount(), 2u);
}

TEST_F(MessagePoolTest, AFrameThatDoesNotParseLeavesItsMessageInThePool) {
    // A pong whose only field is cut off after its tag.
    const Bytes frame = nettest::concat(
        {{0, 0, 0, 10}, {'p', 'b', '_', 's', 'c', '_', 'p', 'o', 'n', 'g'}, {0, 0, 0, 1}, {0x08}});
    // The lengths in the frame are right, 10 for the ten letters of the name, so decoding gets as
    // far as taking a message from the pool. On failure that message must be given back, and the
    // caller gets no holder.
    SessionMessage* message = nullptr;
    EXPECT_EQ(SessionMessage::deserialize(frame.data(), frame.size(), &message, pool.get()), -1);
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(pool->spareCount(), 1u);
}

TEST_F(MessagePoolTest, AHolderKeepsItsMessageAfterThePoolIsGivenUp) {
    // The extra reference keeps the holder alive through the drain, after the fixture has dropped
    // its own reference to the pool.
    engine::RefPtr<SessionMessage> kept(decode(frameOf(chat("still here", "Ana"))));
    pool.reset();
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(static_cast<const pb_sc_chat*>(kept->getMessage())->text(), "still here");
    // Releasing the holder last frees its message and the pool with it (checked by the
    // sanitizer build).
}

}  // namespace
