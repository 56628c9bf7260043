#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Installed.h"

class PokerStreamTransport;

// What the stream transport needs of the socket under it: the claim on its callbacks and the
// requests it makes. The JNI layer's Java socket provides it; the shell installs it at start
// (while none is installed, the transport's requests go nowhere). Engine thread only.
class TransportSocket : public engine::Installed<TransportSocket> {
public:
    virtual ~TransportSocket() = default;

    // The transport that receives the socket's callbacks from now on.
    virtual void claim(PokerStreamTransport* transport) = 0;
    // Gives up the claim of `transport`; a newer transport's claim stays.
    virtual void release(PokerStreamTransport* transport) = 0;
    virtual void connect(const std::string& host, std::uint32_t port, bool isSSL) = 0;
    virtual void sendBytes(const std::uint8_t* bytes, std::size_t count) = 0;
    virtual void disconnect(PokerStreamTransport* transport) = 0;
    virtual void sessionConfirmed() = 0;
};
