#pragma once

class SessionMessage;

// Receives what a transport decodes: the messages of one read, one by one, then the end of
// that batch; and socket errors.
class PokerTransportDelegate {
public:
    virtual ~PokerTransportDelegate() = default;

    virtual void onQueueMessage(SessionMessage* message) = 0;
    virtual void onFinishQueueingMessages() = 0;
    virtual void onError(int code) = 0;
};
