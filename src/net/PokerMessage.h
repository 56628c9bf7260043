#pragma once

#include <string>

#include <google/protobuf/message.h>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "net/SessionMessage.h"

// A received or sent message kept by the poker client, and the engine-clock time it was last
// stamped at.
class PokerMessage : public engine::Ref {
public:
    // Autoreleased; null when the session message holds nothing.
    static PokerMessage* createWithSessionMessage(SessionMessage* sessionMessage);

    const std::string& getName() const { return getMessage()->GetDescriptor()->full_name(); }
    const google::protobuf::Message* getMessage() const { return source_->getMessage(); }
    // A new copy, owned by the caller.
    google::protobuf::Message* getMessageCopy() const;

    void setTimestampNow();
    double getTimestamp() const { return timestamp_; }

private:
    explicit PokerMessage(SessionMessage* source) : source_(source) {}

    // A session message never changes the message it holds and lends it out read-only, so
    // holding on to the holder serves as well as a private copy, without copying every
    // received message once more.
    engine::RefPtr<SessionMessage> source_;
    double timestamp_ = 0.0;
};
