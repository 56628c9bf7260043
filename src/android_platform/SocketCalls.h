#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The requests the native core makes of the socket. The Java socket serves them in the
// app; a unit test of the code in front of them puts a recorder in its place.
class SocketCalls {
public:
    virtual ~SocketCalls() = default;

    virtual void connect(const std::string& host, std::uint32_t port, bool isSSL) = 0;
    virtual void sendBytes(const std::uint8_t* bytes, std::size_t count) = 0;
    virtual void disconnect() = 0;
    virtual void sessionConfirmed() = 0;
};
