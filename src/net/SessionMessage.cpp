#include "net/SessionMessage.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base.pb.h"
#include "lobby.pb.h"
#include "mflib/Buffer.h"
#include "mflib/HexDump.h"
#include "mflib/MFLog.h"
#include "poker.pb.h"

#if defined(__SANITIZE_ADDRESS__)
#define TAMARACK_POISON_SPARE_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMARACK_POISON_SPARE_BLOCKS 1
#endif
#endif
#ifdef TAMARACK_POISON_SPARE_BLOCKS
#include <sanitizer/asan_interface.h>
#endif

namespace {

using google::protobuf::Message;

constexpr std::size_t kLengthFieldSize = 4;
constexpr std::size_t kMaxDumpedBytes = 256;
constexpr const char* kEnvelopeName = "pb_sr_envelope";

// A message type: its generated prototype and descriptor.
struct MessageType {
    const Message* prototype = nullptr;
    const google::protobuf::Descriptor* descriptor = nullptr;
    explicit operator bool() const { return prototype != nullptr; }
};

// The generated message types of the three schemas, by full name. The table is built once
// (which also keeps the schemas, compiled into a static library, linked in) and never changed,
// so any thread may read it; it spares each frame the pool's lock.
class SchemaTypes {
public:
    SchemaTypes() {
        for (const google::protobuf::FileDescriptor* file :
             {pb_sr_envelope::descriptor()->file(), pb_lobby_row::descriptor()->file(),
              pb_table_state::descriptor()->file()}) {
            for (int i = 0; i < file->message_type_count(); ++i) {
                const google::protobuf::Descriptor* type = file->message_type(i);
                types_.push_back(
                    Entry{type->full_name(),
                          MessageType{google::protobuf::MessageFactory::generated_factory()->GetPrototype(type),
                                      type}});
            }
        }
        for (const Entry& entry : types_) byName_.emplace(entry.name, &entry);
        last_.store(&types_.front(), std::memory_order_relaxed);
    }

    MessageType find(std::string_view typeName) const {
        // A stream mostly repeats the type before: that one is tried without hashing the name.
        const Entry* last = last_.load(std::memory_order_relaxed);
        if (last->name == typeName) return last->type;
        const auto found = byName_.find(typeName);
        if (found == byName_.end()) return {};
        last_.store(found->second, std::memory_order_relaxed);
        return found->second->type;
    }

private:
    struct Entry {
        // The descriptor's own name, which lives as long as the generated pool.
        std::string_view name;
        MessageType type;
    };
    std::vector<Entry> types_;
    std::unordered_map<std::string_view, const Entry*> byName_;
    // Only a hint, and every entry it can point at is immutable, so a relaxed atomic suffices.
    mutable std::atomic<const Entry*> last_{nullptr};
};

// Only the three schemas' types: the generated pool also holds the protobuf library's own
// types, which the game server never sends.
MessageType messageTypeNamed(std::string_view typeName) {
    static const SchemaTypes schemaTypes;
    return schemaTypes.find(typeName);
}

// Parses without the library's own error report; a missing required field is a failure too.
bool parseComplete(Message& message, const void* bytes, std::size_t length) {
    return message.ParsePartialFromArray(bytes, static_cast<int>(length)) && message.IsInitialized();
}

// A message that came from the pool goes back to it; one of its own is deleted.
void releaseMessage(Message* message, const google::protobuf::Descriptor* type, std::size_t bodySize,
                    MessagePool* pool) {
    if (pool) {
        pool->giveBack(message, type, bodySize);
    } else {
        delete message;
    }
}

// A message of the named type parsed from the bytes, from the pool when there is one; null
// for an unknown type or bytes that do not parse.
Message* parseMessageOfType(const MessageType& type, const void* bytes, std::size_t length, MessagePool* pool) {
    if (!type) return nullptr;
    Message* message = pool ? pool->take(*type.prototype, type.descriptor) : type.prototype->New();
    if (parseComplete(*message, bytes, length)) return message;
    releaseMessage(message, type.descriptor, length, pool);
    return nullptr;
}

std::uint32_t readBigEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

void writeBigEndian32(std::uint32_t value, unsigned char* bytes) {
    bytes[0] = static_cast<unsigned char>(value >> 24);
    bytes[1] = static_cast<unsigned char>(value >> 16);
    bytes[2] = static_cast<unsigned char>(value >> 8);
    bytes[3] = static_cast<unsigned char>(value);
}

// What a stream that starts with these four bytes is, when it is not ours; null for unknown.
const char* wrongProtocolMessage(std::uint32_t firstFour) {
    switch (firstFour) {
        case 0x47455420: return "deserializing HTTP GET as protobuf";
        case 0x504F5354: return "deserializing HTTP POST as protobuf";
        case 0x48454144: return "deserializing HTTP HEAD as protobuf";
        case 0x434F4E4E: return "deserializing HTTP CONNECT as protobuf";
        case 0x16030100:
        case 0x80550103:
        case 0x80620103:
        case 0x80670103:
        case 0x80730103:
        case 0x80770103: return "deserializing SSL raw bytes as protobuf";
        case 0x04010050: return "deserializing quorin as protobuf";
        default: return nullptr;
    }
}

void logWrongProtocol(std::uint32_t nameLength, const unsigned char* data, std::size_t length) {
    if (const char* known = wrongProtocolMessage(nameLength)) {
        MFLog(kLogError, __FILE__, __LINE__, "%s", known);
        return;
    }
    std::ostringstream text;
    text << "protobuff name length too long: " << nameLength << " (0x" << std::hex << nameLength << std::dec << ")\n"
         << HexDump(data, length < kMaxDumpedBytes ? length : kMaxDumpedBytes);
    MFLog(kLogError, __FILE__, __LINE__, "%s", text.str().c_str());
}

// Why an envelope's inner message could not be had.
void logUnopenableEnvelope(const pb_sr_envelope& envelope) {
    if (!messageTypeNamed(envelope.key())) {
        MFLog(kLogError, __FILE__, __LINE__, "no message type of name: %s", envelope.key().c_str());
    } else {
        MFLog(kLogError, __FILE__, __LINE__, "failed to deserialize message of type: %s msg: %s",
              envelope.key().c_str(), envelope.ShortDebugString().c_str());
    }
}

// The memory of dropped holders, kept on the thread that dropped them, as a list threaded
// through the blocks themselves. Trivially destructible, so it stays usable while the thread's
// other objects are destroyed; the releaser frees the blocks when the thread ends.
struct SpareHolderBlocks {
    void* head = nullptr;
    std::size_t count = 0;
    bool released = false;
};
constexpr std::size_t kMaxSpareHolderBlocks = 4096;
thread_local SpareHolderBlocks tSpareHolderBlocks;

struct SpareHolderBlocksReleaser {
    ~SpareHolderBlocksReleaser() {
        SpareHolderBlocks& spares = tSpareHolderBlocks;
        while (void* block = spares.head) {
#ifdef TAMARACK_POISON_SPARE_BLOCKS
            ASAN_UNPOISON_MEMORY_REGION(block, sizeof(SessionMessage));
#endif
            spares.head = *static_cast<void**>(block);
            ::operator delete(block);
        }
        spares.count = 0;
        spares.released = true;
    }
};
thread_local SpareHolderBlocksReleaser tSpareHolderBlocksReleaser;

}  // namespace

void* SessionMessage::operator new(std::size_t size) {
    SpareHolderBlocks& spares = tSpareHolderBlocks;
    void* block = spares.head;
    if (size != sizeof(SessionMessage) || !block) return ::operator new(size);
#ifdef TAMARACK_POISON_SPARE_BLOCKS
    ASAN_UNPOISON_MEMORY_REGION(block, sizeof(SessionMessage));
#endif
    spares.head = *static_cast<void**>(block);
    --spares.count;
    return block;
}

void SessionMessage::operator delete(void* block, std::size_t size) noexcept {
    SpareHolderBlocks& spares = tSpareHolderBlocks;
    if (!block) return;
    if (size != sizeof(SessionMessage) || spares.released || spares.count >= kMaxSpareHolderBlocks) {
        ::operator delete(block);
        return;
    }
    // Makes sure the blocks are freed when this thread ends.
    static_cast<void>(&tSpareHolderBlocksReleaser);
    *static_cast<void**>(block) = spares.head;
    spares.head = block;
    ++spares.count;
#ifdef TAMARACK_POISON_SPARE_BLOCKS
    // A holder used after it was dropped is still reported.
    ASAN_POISON_MEMORY_REGION(block, sizeof(SessionMessage));
#endif
}

SessionMessage::SessionMessage() = default;

SessionMessage::SessionMessage(Message* message)
    : message_(message), type_(message ? message->GetDescriptor() : nullptr) {}

SessionMessage::SessionMessage(Message* message, const google::protobuf::Descriptor* type, MessagePool* pool,
                               std::size_t bodySize)
    : message_(message), type_(type), pool_(pool), bodySize_(bodySize) {}

SessionMessage::~SessionMessage() {
    releaseMessage(message_, type_, bodySize_, pool_.get());
}

Message* SessionMessage::getMessageCopy() const {
    if (!message_) {
        MFLog(kLogError, __FILE__, __LINE__, "Can't create copy of NULL message!");
        return nullptr;
    }
    return cloneProtobufMessage(*message_);
}

std::string SessionMessage::getMessageName() const {
    return type_ ? type_->full_name() : std::string();
}

void SessionMessage::serializeBytes(const SessionMessage& message, Buffer& buffer) {
    const Message* body = message.message_;
    if (!body) {
        MFLog(kLogError, __FILE__, __LINE__, "Can't serialize NULL message!");
        return;
    }
    const std::string& name = body->GetDescriptor()->full_name();
    const std::size_t bodySize = body->ByteSizeLong();
    const std::size_t frameSize = kLengthFieldSize + name.size() + kLengthFieldSize + bodySize;
    // One reservation for the whole frame, so a refused growth leaves no partial frame behind.
    unsigned char* frame = buffer.reserveWritable(frameSize);
    if (!frame) return;
    writeBigEndian32(static_cast<std::uint32_t>(name.size()), frame);
    std::memcpy(frame + kLengthFieldSize, name.data(), name.size());
    unsigned char* bodyLength = frame + kLengthFieldSize + name.size();
    writeBigEndian32(static_cast<std::uint32_t>(bodySize), bodyLength);
    body->SerializeWithCachedSizesToArray(bodyLength + kLengthFieldSize);
    buffer.commitWrite(frameSize);
    if (bodySize == 0) MFLog(kLogError, __FILE__, __LINE__, "Body size of message is 0 bytes");
    MFLog(kLogInfo, __FILE__, __LINE__, "sid=%s, size=%ld, bufsize=%ld", name.c_str(), static_cast<long>(bodySize),
          static_cast<long>(buffer.length()));
}

int SessionMessage::deserialize(const void* data, std::size_t length, SessionMessage** out) {
    return deserialize(data, length, out, nullptr);
}

int SessionMessage::deserialize(const void* data, std::size_t length, SessionMessage** out, MessagePool* pool) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (length < kLengthFieldSize) return 0;
    const std::uint32_t nameLength = readBigEndian32(bytes);
    if (nameLength > kMaxNameLength) {
        logWrongProtocol(nameLength, bytes, length);
        return -1;
    }
    std::size_t offset = kLengthFieldSize;
    if (length - offset < nameLength) return 0;
    const std::string_view typeName(reinterpret_cast<const char*>(bytes + offset), nameLength);
    offset += nameLength;
    if (length - offset < kLengthFieldSize) return 0;
    const std::uint32_t bodyLength = readBigEndian32(bytes + offset);
    offset += kLengthFieldSize;
    // A frame whose size the result cannot express can never be decoded.
    if (bodyLength > static_cast<std::size_t>(INT_MAX) - offset) return -1;
    if (length - offset < bodyLength) return 0;

    MessageType type = messageTypeNamed(typeName);
    Message* message = parseMessageOfType(type, bytes + offset, bodyLength, pool);
    if (!message) return -1;
    offset += bodyLength;
    std::size_t bodySize = bodyLength;

    if (typeName == kEnvelopeName) {
        const auto* envelope = static_cast<const pb_sr_envelope*>(message);
        const MessageType innerType = messageTypeNamed(envelope->key());
        Message* inner = parseMessageOfType(innerType, envelope->value().data(), envelope->value().size(), pool);
        if (!inner) logUnopenableEnvelope(*envelope);
        bodySize = envelope->value().size();
        releaseMessage(message, type.descriptor, bodyLength, pool);
        if (!inner) {
            MFLog(kLogError, __FILE__, __LINE__, "Unable to parse inner message from pb_sr_envelope");
            return -1;
        }
        message = inner;
        type = innerType;
    }
    auto* holder = new SessionMessage(message, type.descriptor, pool, bodySize);
    *out = static_cast<SessionMessage*>(holder->autorelease());
    return static_cast<int>(offset);
}

Message* SessionMessage::envelopeToMessage(const pb_sr_envelope& envelope) {
    Message* inner = parseMessageOfType(messageTypeNamed(envelope.key()), envelope.value().data(),
                                        envelope.value().size(), nullptr);
    if (!inner) logUnopenableEnvelope(envelope);
    return inner;
}

Message* cloneProtobufMessage(const Message& message) {
    // A message makes a fresh one of its own type directly: no look-up by name is needed.
    Message* copy = message.New();
    // Into a fresh message of the same type a merge is a copy, without the type checks a copy
    // makes of its source on every call.
    copy->MergeFrom(message);
    return copy;
}
