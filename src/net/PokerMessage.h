#pragma once

#include <memory>
#include <string>

#include <google/protobuf/message.h>

#include "engine/base/Ref.h"

class SessionMessage;

// A received or sent message kept by the poker client: its own copy of the message and the
// engine-clock time it was last stamped at.
class PokerMessage : public engine::Ref {
public:
    // Autoreleased; null when the session message holds nothing.
    static PokerMessage* createWithSessionMessage(SessionMessage* sessionMessage);

    const std::string& getName() const;
    const google::protobuf::Message* getMessage() const { return message_.get(); }
    // A new copy, owned by the caller.
    google::protobuf::Message* getMessageCopy() const;

    void setTimestampNow();
    double getTimestamp() const { return timestamp_; }

private:
    explicit PokerMessage(std::unique_ptr<google::protobuf::Message> message);

    std::unique_ptr<google::protobuf::Message> message_;
    double timestamp_ = 0.0;
};
