/*
 * Turns protobuf messages into length-prefixed frames and back, and names the protocol of a stream
 * that is not made of such frames. Writing ends in appendRawFrame, an envelope being an ordinary
 * frame around another message. Reading keeps no state: decode looks at the bytes from the start
 * of a frame and reports whether to wait, take a message or give up, so the caller holds the
 * buffer and drops the consumed bytes itself.
 */
#include "FrameCodec.h"

#include <cstdio>

#include <google/protobuf/descriptor.h>

#include "base.pb.h"

namespace localserver {

namespace {

void appendLength(uint32_t value, std::string& out) {
    out.push_back(static_cast<char>((value >> 24) & 0xff));
    out.push_back(static_cast<char>((value >> 16) & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
    out.push_back(static_cast<char>(value & 0xff));
}

uint32_t readLength(const char* data) {
    // Read as unsigned char, because a plain char of 0x80 or more may be negative and would spoil
    // the combined value.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
}

DecodedFrame failure(std::string error) {
    DecodedFrame frame;
    frame.status = DecodedFrame::Status::Error;
    frame.error = std::move(error);
    return frame;
}

}  // namespace

std::unique_ptr<google::protobuf::Message> FrameCodec::newMessageOfType(const std::string& typeName) {
    const google::protobuf::Descriptor* descriptor =
        google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(typeName);
    if (!descriptor) {
        return nullptr;
    }
    // The factory keeps the prototype; New() makes a separate message that the caller owns.
    const google::protobuf::Message* prototype = google::protobuf::MessageFactory::generated_factory()->GetPrototype(
        descriptor);
    return prototype ? std::unique_ptr<google::protobuf::Message>(prototype->New()) : nullptr;
}

void FrameCodec::appendRawFrame(const std::string& typeName, const std::string& body, std::string& out) {
    appendLength(static_cast<uint32_t>(typeName.size()), out);
    out += typeName;
    appendLength(static_cast<uint32_t>(body.size()), out);
    out += body;
}

void FrameCodec::appendFrame(const google::protobuf::Message& message, std::string& out) {
    appendRawFrame(message.GetDescriptor()->full_name(), message.SerializeAsString(), out);
}

void FrameCodec::appendEnvelopeFrame(const google::protobuf::Message& message, uint64_t toPlayerId, uint64_t toTableId,
                                     std::string& out) {
    pb_sr_envelope envelope;
    envelope.set_to_player_id(toPlayerId);
    envelope.set_key(message.GetDescriptor()->full_name());
    envelope.set_value(message.SerializeAsString());
    // A table id of 0 leaves the field unset.
    if (toTableId != 0) {
        envelope.set_to_table_id(toTableId);
    }
    appendFrame(envelope, out);
}

std::string FrameCodec::describeForeignStream(const char* data, size_t length) {
    if (length < 4) {
        return "a short stream";
    }
    // Read the way decode reads a name length: "GET " is 47 45 54 20, or 1195725856, far over the
    // limit of 255.
    const uint32_t head = readLength(data);
    switch (head) {
        case 0x47455420: return "HTTP GET";
        case 0x504f5354: return "HTTP POST";
        case 0x48454144: return "HTTP HEAD";
        case 0x434f4e4e: return "HTTP CONNECT";
        case 0x16030100: return "a TLS handshake";
        case 0x80550103:
        case 0x80620103:
        case 0x80670103:
        case 0x80730103:
        case 0x80770103: return "an SSL version 2 client hello";
        case 0x04010050: return "a SOCKS4 request";
        default: break;
    }
    char text[64];
    std::snprintf(text, sizeof text, "a name length of %u (0x%x)", head, head);
    return text;
}

DecodedFrame FrameCodec::decode(const char* data, size_t length) {
    DecodedFrame frame;
    // The status starts as NeedMore, so returning the untouched frame asks for more bytes.
    if (length < 4) {
        return frame;
    }
    const uint32_t nameLength = readLength(data);
    if (nameLength > kMaxNameLength) {
        return failure("not a game stream: " + describeForeignStream(data, length));
    }
    if (nameLength == 0) {
        return failure("empty message type name");
    }
    size_t offset = 4;
    // The name and the length field after it must both be there. The sum cannot wrap, as
    // nameLength is at most 255 here.
    if (length - offset < nameLength + 4) {
        return frame;
    }
    const std::string name(data + offset, nameLength);
    offset += nameLength;
    const uint32_t bodyLength = readLength(data + offset);
    offset += 4;
    // Checked before the body arrives, so an oversized frame is refused at once instead of being
    // waited for.
    if (bodyLength > kMaxBodyLength) {
        return failure("frame body of " + std::to_string(bodyLength) + " bytes is too large");
    }
    if (length - offset < bodyLength) {
        return frame;
    }
    std::unique_ptr<google::protobuf::Message> message = newMessageOfType(name);
    if (!message) {
        return failure("unknown message type " + name);
    }
    if (!message->ParseFromArray(data + offset, static_cast<int>(bodyLength))) {
        return failure("malformed " + name + " body");
    }
    offset += bodyLength;
    if (name == pb_sr_envelope::descriptor()->full_name()) {
        const auto& envelope = static_cast<const pb_sr_envelope&>(*message);
        // envelope refers into message, so the inner message is parsed completely before it takes
        // that place. One layer is opened; an envelope inside another comes out as it is.
        std::unique_ptr<google::protobuf::Message> inner = newMessageOfType(envelope.key());
        if (!inner || !inner->ParseFromString(envelope.value())) {
            return failure("unable to open an envelope of " + envelope.key());
        }
        message = std::move(inner);
    }
    frame.status = DecodedFrame::Status::Message;
    // Counts the whole outer frame: 4 + 10 + 4 + 3 = 21 for a 10-byte name and a 3-byte body.
    frame.consumed = offset;
    frame.message = std::move(message);
    return frame;
}

}  // namespace localserver
