/*
 * Wraps a session message that holds a payload; the stamp stays 0 until setTimestampNow is called,
 * and each further call overwrites the earlier time.
 */
#include "net/PokerMessage.h"

#include "engine/core/Clock.h"

PokerMessage* PokerMessage::createWithSessionMessage(SessionMessage* sessionMessage) {
    if (!sessionMessage || !sessionMessage->getMessage()) return nullptr;
    auto* message = new PokerMessage(sessionMessage);
    message->autorelease();
    return message;
}

google::protobuf::Message* PokerMessage::getMessageCopy() const {
    return source_->getMessageCopy();
}

void PokerMessage::setTimestampNow() {
    timestamp_ = engine::Clock::now();
}
