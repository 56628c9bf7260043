#include "net/PokerStreamTransport.h"

#include "mflib/MFLog.h"
#include "mflib/MFNotificationCenter.h"
#include "net/PokerTransportDelegate.h"
#include "net/SessionMessage.h"
#include "net/TransportSocket.h"

PokerStreamTransport::PokerStreamTransport() : messagePool_(engine::RefPtr<MessagePool>::adopt(new MessagePool())) {}

PokerStreamTransport::~PokerStreamTransport() {
    // A newer transport may own the socket by now; only our own claim is given up.
    if (TransportSocket* socket = TransportSocket::installed()) socket->release(this);
    delegate_ = nullptr;
}

void PokerStreamTransport::initWithAddressPort(const std::string& host, std::uint32_t port, bool isSSL) {
    host_ = host;
    port_ = port;
    isSSL_ = isSSL;
    receiveBuffer_.clear();
}

bool PokerStreamTransport::connect() {
    receiveBuffer_.clear();
    if (TransportSocket* socket = TransportSocket::installed()) {
        socket->claim(this);
        socket->connect(host_, port_, isSSL_);
    }
    // The outcome arrives later, as state changes or an error.
    return true;
}

void PokerStreamTransport::disconnect() {
    if (TransportSocket* socket = TransportSocket::installed()) socket->disconnect(this);
}

void PokerStreamTransport::confirmSession() {
    if (TransportSocket* socket = TransportSocket::installed()) socket->sessionConfirmed();
}

void PokerStreamTransport::sendMessage(const SessionMessage* message) {
    if (!message) return;
    sendBuffer_.clear();
    SessionMessage::serializeBytes(*message, sendBuffer_);
    if (TransportSocket* socket = TransportSocket::installed()) {
        socket->sendBytes(sendBuffer_.data(), sendBuffer_.length());
    }
}

void PokerStreamTransport::setDelegate(PokerTransportDelegate* delegate) {
    delegate_ = delegate;
}

void PokerStreamTransport::onReceiveBytes(const std::uint8_t* bytes, std::uint32_t count) {
    switch (bufferAndDecode(bytes, count)) {
        case ReceiveResult::kDecoded: break;
        case ReceiveResult::kBufferFull:
            // The buffer refused to grow: the stream would go on with a hole in it.
            MFLog(kLogError, __FILE__, __LINE__, "Receive buffer full at %u bytes.  Disconnect",
                  receiveBuffer_.length());
            disconnect();
            break;
        case ReceiveResult::kUndecodable:
            MFLog(kLogError, __FILE__, __LINE__,
                  "Bytes read in PokerStreamTransport::onReceiveBytes is SIZE_MAX.  Disconnect");
            disconnect();
            break;
    }
    // Also after an error, so that the messages decoded before it are processed. The
    // delegate may close the connection and destroy this transport here: nothing follows.
    onFinishReceivedMessages();
}

PokerStreamTransport::ReceiveResult PokerStreamTransport::bufferAndDecode(const std::uint8_t* bytes,
                                                                          std::uint32_t count) {
    std::uint32_t consumed = 0;
    if (receiveBuffer_.length() == 0) {
        // Nothing is pending: the read's whole frames are decoded where they are, and only
        // what is left of it (an incomplete frame, or bytes that cannot be decoded) is kept.
        const bool decodable = decodeFrames(bytes, count, consumed);
        if (!receiveBuffer_.append(bytes + consumed, count - consumed)) return ReceiveResult::kBufferFull;
        return decodable ? ReceiveResult::kDecoded : ReceiveResult::kUndecodable;
    }
    if (!receiveBuffer_.append(bytes, count)) return ReceiveResult::kBufferFull;
    const bool decodable = decodeFrames(receiveBuffer_.data(), receiveBuffer_.length(), consumed);
    // The consumed bytes are moved out once per read, not once per frame: a large read of
    // small frames would otherwise move its tail again and again.
    receiveBuffer_.erase(consumed);
    return decodable ? ReceiveResult::kDecoded : ReceiveResult::kUndecodable;
}

bool PokerStreamTransport::decodeFrames(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t& consumed) {
    while (consumed < count) {
        SessionMessage* message = nullptr;
        const int result = SessionMessage::deserialize(bytes + consumed, count - consumed, &message,
                                                       messagePool_.get());
        if (result < 0) return false;
        if (result == 0) break;  // an incomplete frame waits for the next read
        onQueueReceivedMessage(message);
        consumed += static_cast<std::uint32_t>(result);
    }
    return true;
}

void PokerStreamTransport::onQueueReceivedMessage(SessionMessage* message) {
    if (delegate_) delegate_->onQueueMessage(message);
}

void PokerStreamTransport::onFinishReceivedMessages() {
    if (delegate_) delegate_->onFinishQueueingMessages();
}

void PokerStreamTransport::onError(int code) {
    if (code == kFramesLostWhileReconnecting) {
        MFLog(kLogError, __FILE__, __LINE__, "Messages sent while the socket was reconnecting were not delivered");
    }
    if (delegate_) delegate_->onError(code);
}

void PokerStreamTransport::onStateChanged(int state) {
    if (state == NetworkState_connected || state == NetworkState_connectingToServer) socketGone_ = false;
    if (state == NetworkState_connected) {
        MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.comm.socket_connected");
    } else if (state == NetworkState_disconnected) {
        socketGone_ = true;
        MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.comm.socket_disconnected");
    }
}

void PokerStreamTransport::onReconnect() {
    // The Java side has a new connection: what is left of the broken one's last frame would
    // be read as the start of the new stream.
    receiveBuffer_.clear();
    MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.comm.socket_reconnect");
}
