// Any byte stream from the game server must leave the process alive, be read only within its
// bounds, and end as the receiver prescribes. The input is decoded as one read, and then fed
// through the stream transport the way the Java socket delivers it, in reads of 1 to 64 bytes
// cut from the input itself: the transport must deliver exactly the messages of the one-read
// decoding, finish every read's batch once, and disconnect once if and only if the stream
// cannot be decoded. Every decoded message must also survive a round trip.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "android_platform/JNISocketMessage.h"
#include "android_platform/SocketCalls.h"
#include "android_platform/socketJNI.h"
#include "engine/base/AutoreleasePool.h"
#include "mflib/Buffer.h"
#include "mflib/MFLog.h"
#include "net/PokerStreamTransport.h"
#include "net/PokerTransportDelegate.h"
#include "net/SessionMessage.h"
#include "base.pb.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// A message as compared here: its type name and its encoding.
struct Decoded {
    std::string name;
    std::string body;
    bool operator==(const Decoded& other) const { return name == other.name && body == other.body; }
};

Decoded describe(const SessionMessage& message) {
    require(message.getMessage() != nullptr);
    return {message.getMessageName(), message.getMessage()->SerializePartialAsString()};
}

// Re-framing a decoded message gives a frame that decodes to the same message. The decoder
// opens one envelope only, so a decoded message can itself be an envelope (one that came inside
// another): its frame then decodes to what is inside it, or, when that cannot be opened, not
// at all.
void checkRoundTrip(const SessionMessage& decoded) {
    Buffer frame;
    SessionMessage::serializeBytes(decoded, frame);
    SessionMessage* again = nullptr;
    const int consumed = SessionMessage::deserialize(frame.data(), frame.length(), &again);
    if (decoded.getMessageName() == "pb_sr_envelope") {
        const auto& envelope = static_cast<const pb_sr_envelope&>(*decoded.getMessage());
        std::unique_ptr<google::protobuf::Message> inner(SessionMessage::envelopeToMessage(envelope));
        if (!inner) {
            require(consumed == -1);
            return;
        }
        require(consumed == static_cast<int>(frame.length()));
        require(again && again->getMessageName() == inner->GetDescriptor()->full_name() &&
                again->getMessage()->SerializePartialAsString() == inner->SerializePartialAsString());
        return;
    }
    require(consumed == static_cast<int>(frame.length()));
    require(again && describe(*again) == describe(decoded));
}

// The whole input as one read: the messages it holds, and whether it ends in bytes that cannot
// be decoded.
struct Reference {
    std::vector<Decoded> messages;
    bool undecodable = false;
};

Reference decodeAsOneRead(const std::uint8_t* data, std::size_t size) {
    Reference reference;
    std::size_t offset = 0;
    while (offset < size) {
        SessionMessage* message = nullptr;
        const int consumed = SessionMessage::deserialize(data + offset, size - offset, &message);
        if (consumed < 0) {
            reference.undecodable = true;
            break;
        }
        if (consumed == 0) break;
        require(static_cast<std::size_t>(consumed) <= size - offset);
        require(message != nullptr);
        checkRoundTrip(*message);
        reference.messages.push_back(describe(*message));
        offset += static_cast<std::size_t>(consumed);
    }
    return reference;
}

// The Java socket's side, as the transport sees it.
class Socket : public SocketCalls {
public:
    void connect(const std::string&, std::uint32_t, bool) override {}
    void sendBytes(const std::uint8_t*, std::size_t) override {}
    void disconnect() override { ++disconnects; }
    void sessionConfirmed() override {}
    int disconnects = 0;
};

class Receiver : public PokerTransportDelegate {
public:
    void onQueueMessage(SessionMessage* message) override {
        require(message != nullptr);
        messages.push_back(describe(*message));
    }
    void onFinishQueueingMessages() override { ++batches; }
    void onError(int) override {}

    std::vector<Decoded> messages;
    int batches = 0;
};

void feedThroughTransport(const std::uint8_t* data, std::size_t size, const Reference& reference) {
    Socket socket;
    androidSetSocketCalls(&socket);
    Receiver receiver;
    {
        PokerStreamTransport transport;
        transport.initWithAddressPort("127.0.0.1", 1, false);
        transport.setDelegate(&receiver);
        transport.connect();

        int reads = 0;
        std::size_t offset = 0;
        // After the disconnect the Java side closes the socket: no read follows.
        while (offset < size && socket.disconnects == 0) {
            const std::size_t read = std::min<std::size_t>(1 + data[offset] % 64, size - offset);
            JNISocketMessage* command = JNISocketMessage::createReceivedBytes(data + offset,
                                                                              static_cast<std::uint32_t>(read));
            require(command != nullptr);
            command->execute(0);
            ++reads;
            offset += read;
            require(receiver.batches == reads);
            engine::AutoreleasePool::shared().drain();
        }
    }
    androidSetSocketCalls(nullptr);
    require(androidGetSocketOwner() == nullptr);

    require(receiver.messages == reference.messages);
    require(socket.disconnects == (reference.undecodable ? 1 : 0));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Undecodable input is the normal case here; its log lines would only slow the search.
    // Everything up to the final write of a line still runs.
    gMobileLogLevel = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Reference reference = decodeAsOneRead(data, size);
    engine::AutoreleasePool::shared().drain();
    feedThroughTransport(data, size, reference);
    engine::AutoreleasePool::shared().drain();
    return 0;
}
