#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <google/protobuf/message.h>

namespace localserver {

struct DecodedFrame {
    enum class Status { NeedMore, Message, Error };
    Status status = Status::NeedMore;
    size_t consumed = 0;  // bytes of the frame, set with Message
    std::unique_ptr<google::protobuf::Message> message;
    std::string error;  // why the stream cannot be decoded, set with Error
};

// The frame of the game protocol: [4-byte big-endian name length][type name]
// [4-byte big-endian body length][protobuf body]. Envelopes are opened on receipt.
class FrameCodec {
public:
    static constexpr uint32_t kMaxNameLength = 255;
    // A client never needs more; a larger length would only make the server buffer without end.
    static constexpr uint32_t kMaxBodyLength = 1u << 20;

    static void appendFrame(const google::protobuf::Message& message, std::string& out);
    // The message wrapped in a pb_sr_envelope addressed to a player and a table.
    static void appendEnvelopeFrame(const google::protobuf::Message& message, uint64_t toPlayerId, uint64_t toTableId,
                                    std::string& out);
    static void appendRawFrame(const std::string& typeName, const std::string& body, std::string& out);
    static DecodedFrame decode(const char* data, size_t length);
    // An empty message of the type a frame names; null when no such type is compiled in.
    static std::unique_ptr<google::protobuf::Message> newMessageOfType(const std::string& typeName);
    // What the first four bytes of a stream that is not ours look like ("HTTP GET", "TLS", ...).
    static std::string describeForeignStream(const char* data, size_t length);
};

}  // namespace localserver
