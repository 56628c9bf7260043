#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/Ref.h"

// Carries one callback of the Java socket to the engine thread. It is created on the Java
// thread holding one reference; execute() runs once on the engine thread, hands the callback
// to the socket owner of that moment and gives the reference up. Received bytes of a connection
// that has been replaced since are dropped: they belong to a stream that no longer exists.
class JNISocketMessage : public engine::Ref {
public:
    enum Kind {
        kReceivedBytes = 1,
        kSocketError = 2,
        kSocketReconnected = 3,
        kSocketStateChanged = 4,
    };

    // Room for `count` received bytes, to be filled through receivedBytes(); null when the
    // memory cannot be had.
    static JNISocketMessage* createReceivedBytes(std::uint32_t count);
    static JNISocketMessage* createReceivedBytes(const std::uint8_t* bytes, std::uint32_t count);
    static JNISocketMessage* createSocketError(int code);
    static JNISocketMessage* createSocketReconnected();
    static JNISocketMessage* createSocketStateChanged(int state);

    void execute(float dt);

    int getKind() const { return kind_; }
    int getState() const { return state_; }
    int getErrorCode() const { return errorCode_; }
    std::uint8_t* receivedBytes() { return bytes_.get(); }
    std::uint32_t getByteCount() const { return byteCount_; }

private:
    explicit JNISocketMessage(int kind);

    int kind_;
    int state_ = 0;
    int errorCode_ = 0;
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::uint32_t byteCount_ = 0;
    // The socket connection that was current when the command was made.
    std::uint64_t connection_;
};
