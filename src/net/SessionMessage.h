#pragma once

#include <cstddef>
#include <string>

#include <google/protobuf/message.h>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "net/MessagePool.h"

class Buffer;
class pb_sr_envelope;

// One protocol message, decoded from the game-server stream or about to be sent on it, and
// the framing of both directions: [name length][type name][body length][body], lengths
// 32-bit big-endian.
class SessionMessage : public engine::Ref {
public:
    // The longest type name a receiver accepts; a longer one means the peer speaks another protocol.
    static constexpr std::uint32_t kMaxNameLength = 255;

    // A busy stream makes and drops holders by the thousand per read: their memory is kept
    // for reuse on the thread that drops them, not handed back to the allocator each time.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    SessionMessage();
    // Takes the message over; it is deleted with the holder.
    explicit SessionMessage(google::protobuf::Message* message);
    ~SessionMessage() override;

    const google::protobuf::Message* getMessage() const { return message_; }
    // The held message's type; null for an empty holder.
    const google::protobuf::Descriptor* getMessageType() const { return type_; }
    // A new copy owned by the caller, or null for an empty holder.
    google::protobuf::Message* getMessageCopy() const;
    std::string getMessageName() const;

    // Appends one frame of the held message to the buffer.
    static void serializeBytes(const SessionMessage& message, Buffer& buffer);
    // Decodes one frame from the start of the data. Returns the bytes it took (and sets *out
    // to a new autoreleased holder), 0 when the frame is not complete yet, or -1 when the
    // stream cannot be decoded.
    static int deserialize(const void* data, std::size_t length, SessionMessage** out);
    // The same, parsing into a spare message of the pool where it has one; the holder gives
    // its message back to the pool when it is destroyed.
    static int deserialize(const void* data, std::size_t length, SessionMessage** out, MessagePool* pool);
    // The message inside a server envelope, new and owned by the caller, or null.
    static google::protobuf::Message* envelopeToMessage(const pb_sr_envelope& envelope);

private:
    SessionMessage(google::protobuf::Message* message, const google::protobuf::Descriptor* type, MessagePool* pool,
                   std::size_t bodySize);

    google::protobuf::Message* message_ = nullptr;
    const google::protobuf::Descriptor* type_ = nullptr;
    // Where the message came from and goes back to; null for a message of its own.
    engine::RefPtr<MessagePool> pool_;
    std::size_t bodySize_ = 0;
};

// A new message of the same type with the same content, owned by the caller.
google::protobuf::Message* cloneProtobufMessage(const google::protobuf::Message& message);
