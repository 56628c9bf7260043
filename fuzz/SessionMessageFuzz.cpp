// Any byte stream from the game server must leave the process alive and be read only within
// its bounds. The input is decoded as one read and again cut into several reads, the way the
// receiver accumulates socket bytes; every decoded message must survive a round trip.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "mflib/Buffer.h"
#include "mflib/MFLog.h"
#include "net/SessionMessage.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Re-framing a decoded message gives a frame that decodes to the same message.
void checkRoundTrip(const SessionMessage& decoded) {
    Buffer frame;
    SessionMessage::serializeBytes(decoded, frame);
    SessionMessage* again = nullptr;
    const int consumed = SessionMessage::deserialize(frame.data(), frame.length(), &again);
    require(consumed == static_cast<int>(frame.length()));
    require(again && again->getMessageName() == decoded.getMessageName());
    require(again->getMessage()->SerializeAsString() == decoded.getMessage()->SerializeAsString());
}

// Decodes every whole frame at the front of the buffer and erases it, as the receiver does
// after each read. False once the stream cannot be decoded (the receiver then disconnects).
bool decodeFrames(Buffer& received) {
    while (received.length() > 0) {
        SessionMessage* message = nullptr;
        const int consumed = SessionMessage::deserialize(received.data(), received.length(), &message);
        if (consumed < 0) return false;
        if (consumed == 0) return true;
        require(static_cast<std::uint32_t>(consumed) <= received.length());
        require(message && message->getMessage());
        checkRoundTrip(*message);
        received.erase(static_cast<std::size_t>(consumed));
    }
    return true;
}

void decodeAsOneRead(const std::uint8_t* data, std::size_t size) {
    Buffer received;
    received.append(data, size);
    decodeFrames(received);
}

// Read sizes of 1 to 64 bytes, taken from the input itself, so frames split at every place.
void decodeInReads(const std::uint8_t* data, std::size_t size) {
    Buffer received;
    std::size_t offset = 0;
    while (offset < size) {
        const std::size_t read = std::min<std::size_t>(1 + data[offset] % 64, size - offset);
        received.append(data + offset, read);
        offset += read;
        if (!decodeFrames(received)) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Undecodable input is the normal case here; its log lines would only slow the search.
    // Everything up to the final write of a line still runs.
    gMobileLogLevel = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    decodeAsOneRead(data, size);
    decodeInReads(data, size);
    engine::AutoreleasePool::shared().drain();
    return 0;
}
