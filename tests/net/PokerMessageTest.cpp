/*
 * Pins down how a PokerMessage wraps the protobuf message of a SessionMessage: what keeps the
 * message alive, that a copy is separate, that nothing to wrap gives null, and how the timestamp
 * is set. The factory's wrappers belong to the autorelease pool, so a test either takes a RefPtr
 * on one or finishes with it before draining the shared pool.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Clock.h"
#include "net/PokerMessage.h"
#include "net/SessionMessage.h"
#include "poker.pb.h"

namespace {

SessionMessage* chatHolder(const char* text) {
    auto* chat = new pb_sc_chat();
    chat->set_table_id(7);
    chat->set_text(text);
    return new SessionMessage(chat);
}

TEST(PokerMessageTest, KeepsTheMessageAliveAfterItsSessionMessageIsGivenUp) {
    SessionMessage* holder = chatHolder("nice hand");
    engine::RefPtr<PokerMessage> kept(PokerMessage::createWithSessionMessage(holder));
    holder->release();
    // The drain ends the pool's hold on the wrapper, so the checks below pass just because kept
    // has its own reference.
    engine::AutoreleasePool::shared().drain();

    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->getName(), "pb_sc_chat");
    EXPECT_EQ(static_cast<const pb_sc_chat*>(kept->getMessage())->text(), "nice hand");
}

TEST(PokerMessageTest, CopyIsTheCallersOwnAndIndependent) {
    engine::RefPtr<SessionMessage> holder = engine::RefPtr<SessionMessage>::adopt(chatHolder("gl"));
    PokerMessage* message = PokerMessage::createWithSessionMessage(holder.get());
    // The unique_ptr deletes the copy, since getMessageCopy() hands ownership to its caller while
    // getMessage() merely lends the original.
    std::unique_ptr<pb_sc_chat> copy(static_cast<pb_sc_chat*>(message->getMessageCopy()));
    copy->set_text("changed");
    EXPECT_EQ(static_cast<const pb_sc_chat*>(message->getMessage())->text(), "gl");
    EXPECT_EQ(copy->table_id(), 7u);
    engine::AutoreleasePool::shared().drain();
}

TEST(PokerMessageTest, NothingToWrapGivesNull) {
    engine::RefPtr<SessionMessage> empty = engine::RefPtr<SessionMessage>::adopt(new SessionMessage());
    EXPECT_EQ(PokerMessage::createWithSessionMessage(empty.get()), nullptr);
    EXPECT_EQ(PokerMessage::createWithSessionMessage(nullptr), nullptr);
}

TEST(PokerMessageTest, TimestampComesFromTheEngineClock) {
    engine::ManualClock clock;
    engine::RefPtr<SessionMessage> holder = engine::RefPtr<SessionMessage>::adopt(chatHolder("ty"));
    PokerMessage* message = PokerMessage::createWithSessionMessage(holder.get());
    EXPECT_EQ(message->getTimestamp(), 0.0);
    // A new wrapper reads 0.0 and moving the clock alone does not stamp it; setTimestampNow()
    // takes the reading.
    clock.advance(2.5);
    message->setTimestampNow();
    EXPECT_DOUBLE_EQ(message->getTimestamp(), clock.now());
    engine::AutoreleasePool::shared().drain();
}

}  // namespace
