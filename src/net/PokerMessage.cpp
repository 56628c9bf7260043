#include "net/PokerMessage.h"

#include "engine/core/Clock.h"
#include "net/SessionMessage.h"

PokerMessage* PokerMessage::createWithSessionMessage(SessionMessage* sessionMessage) {
    if (!sessionMessage) return nullptr;
    std::unique_ptr<google::protobuf::Message> copy(sessionMessage->getMessageCopy());
    if (!copy) return nullptr;
    auto* message = new PokerMessage(std::move(copy));
    message->autorelease();
    return message;
}

PokerMessage::PokerMessage(std::unique_ptr<google::protobuf::Message> message)
    : message_(std::move(message)) {}

const std::string& PokerMessage::getName() const {
    return message_->GetDescriptor()->full_name();
}

google::protobuf::Message* PokerMessage::getMessageCopy() const {
    google::protobuf::Message* copy = message_->New();
    copy->CopyFrom(*message_);
    return copy;
}

void PokerMessage::setTimestampNow() {
    timestamp_ = engine::Clock::now();
}
