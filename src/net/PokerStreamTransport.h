#pragma once

#include <cstdint>
#include <string>

#include "engine/base/RefPtr.h"
#include "mflib/Buffer.h"
#include "net/MessagePool.h"
#include "net/PokerTransportProtocol.h"

// Framed session messages over the Java side's TCP or TLS socket. Received bytes are
// reassembled across reads; each read's messages go to the delegate one by one, followed by
// one end-of-batch signal. Engine thread only.
class PokerStreamTransport : public PokerTransportProtocol {
public:
    // The Java socket's error after it reconnected by itself: frames handed to it while it was
    // reconnecting were dropped (actions among them), so the delegate is told.
    static constexpr int kFramesLostWhileReconnecting = -101;

    PokerStreamTransport();
    ~PokerStreamTransport() override;
    PokerStreamTransport(const PokerStreamTransport&) = delete;
    PokerStreamTransport& operator=(const PokerStreamTransport&) = delete;

    void initWithAddressPort(const std::string& host, std::uint32_t port, bool isSSL) override;
    bool connect() override;
    void disconnect() override;
    void sendMessage(const SessionMessage* message) override;
    void setDelegate(PokerTransportDelegate* delegate) override;
    void onQueueReceivedMessage(SessionMessage* message) override;
    void onFinishReceivedMessages() override;
    void onStateChanged(int state) override;
    void onError(int code) override;
    void onReconnect() override;

    // The server answered the join on this connection: the Java socket may start its
    // reconnect back-off afresh at the next drop.
    void confirmSession();

    // One read of the socket.
    void onReceiveBytes(const std::uint8_t* bytes, std::uint32_t count);

    const std::string& getHost() const { return host_; }
    std::uint32_t getPort() const { return port_; }
    bool isSSL() const { return isSSL_; }
    // Bytes received and not yet decoded.
    std::uint32_t pendingByteCount() const { return receiveBuffer_.length(); }
    // The Java side reported the socket disconnected (it gave up reconnecting, or was told to
    // close) and has not connected it since: nothing sent through this transport arrives.
    bool isSocketGone() const { return socketGone_; }

private:
    enum class ReceiveResult { kDecoded, kBufferFull, kUndecodable };
    // Adds a read to the stream and decodes every whole frame in it.
    ReceiveResult bufferAndDecode(const std::uint8_t* bytes, std::uint32_t count);
    // Decodes the whole frames from `consumed` on, advancing it past each; false when the
    // stream cannot be decoded.
    bool decodeFrames(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t& consumed);

    PokerTransportDelegate* delegate_ = nullptr;
    std::string host_;
    std::uint32_t port_ = 0;
    bool isSSL_ = false;
    bool socketGone_ = false;
    Buffer receiveBuffer_;
    // Each outgoing frame is put together here, so a send allocates nothing once it has grown.
    Buffer sendBuffer_;
    // Received messages are parsed into the spares of delivered ones.
    engine::RefPtr<MessagePool> messagePool_;
};
