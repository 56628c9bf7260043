#pragma once

#include <google/protobuf/message.h>

class PokerClient;

// Receives what the poker client does not handle itself: table messages and socket errors.
class PokerClientDelegate {
public:
    virtual ~PokerClientDelegate() = default;

    virtual void pokerClientDidReceiveMessage(const PokerClient* client, const google::protobuf::Message* message) = 0;
    virtual void pokerClientDidFailWithError(int code) = 0;
};
