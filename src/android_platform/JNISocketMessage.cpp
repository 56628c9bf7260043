#include "android_platform/JNISocketMessage.h"

#include <cstring>
#include <new>

#include "android_platform/socketJNI.h"
#include "mflib/MFLog.h"
#include "net/PokerStreamTransport.h"

JNISocketMessage::JNISocketMessage(int kind) : kind_(kind), connection_(androidCurrentSocketConnection()) {}

JNISocketMessage* JNISocketMessage::createReceivedBytes(std::uint32_t count) {
    // At least one byte, so that an empty read still has a valid array behind it.
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[count > 0 ? count : 1]);
    if (!bytes) return nullptr;
    auto* message = new (std::nothrow) JNISocketMessage(kReceivedBytes);
    if (!message) return nullptr;
    message->bytes_ = std::move(bytes);
    message->byteCount_ = count;
    return message;
}

JNISocketMessage* JNISocketMessage::createReceivedBytes(const std::uint8_t* bytes, std::uint32_t count) {
    JNISocketMessage* message = createReceivedBytes(count);
    if (message && count > 0) std::memcpy(message->bytes_.get(), bytes, count);
    return message;
}

JNISocketMessage* JNISocketMessage::createSocketError(int code) {
    auto* message = new JNISocketMessage(kSocketError);
    message->errorCode_ = code;
    return message;
}

JNISocketMessage* JNISocketMessage::createSocketReconnected() {
    return new JNISocketMessage(kSocketReconnected);
}

JNISocketMessage* JNISocketMessage::createSocketStateChanged(int state) {
    auto* message = new JNISocketMessage(kSocketStateChanged);
    message->state_ = state;
    return message;
}

void JNISocketMessage::execute(float /*dt*/) {
    // Handed to the frame's pool before the work: work that throws still lets the command go.
    autorelease();
    // The transport that asked for the socket may be gone since the callback arrived.
    if (PokerStreamTransport* owner = androidGetSocketOwner()) {
        switch (kind_) {
            case kReceivedBytes:
                if (connection_ != androidCurrentSocketConnection()) {
                    MFLog(kLogWarning, __FILE__, __LINE__, "Dropping %u bytes of a replaced connection", byteCount_);
                    break;
                }
                owner->onReceiveBytes(bytes_.get(), byteCount_);
                // The transport has its own copy now. Freed here rather than with the command
                // at the end of the frame, after the batch's many small objects: a large block
                // freed then makes the allocator sweep all of them.
                bytes_.reset();
                byteCount_ = 0;
                break;
            case kSocketError: owner->onError(errorCode_); break;
            case kSocketReconnected: owner->onReconnect(); break;
            case kSocketStateChanged: owner->onStateChanged(state_); break;
            default: break;
        }
    }
}
