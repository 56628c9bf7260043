#pragma once

#include <cstdint>
#include <string>

class PokerTransportDelegate;
class SessionMessage;

// Socket states as the Java side reports them. The Java side's NetworkState class is generated
// from this enum at build time (cmake/NetworkStatesJava.cmake): keep each entry's
// "NetworkState_<name> = <number>" form.
enum NetworkState {
    NetworkState_init = 0,
    NetworkState_pendingAuthentication = 1,
    NetworkState_authenticated = 2,
    NetworkState_connectingToServer = 3,
    NetworkState_connected = 4,
    NetworkState_disconnecting = 5,
    NetworkState_disconnected = 6,
    NetworkState_notAvailable = 7,
};

// The state's name for the log; "unknown" for disconnected and for values outside the table.
const char* NetworkState_toString(int state);

// A connection that carries framed session messages to the game server and reports back.
class PokerTransportProtocol {
public:
    virtual ~PokerTransportProtocol() = default;

    virtual void initWithAddressPort(const std::string& host, std::uint32_t port, bool isSSL) = 0;
    virtual bool connect() = 0;
    virtual void disconnect() = 0;
    virtual void sendMessage(const SessionMessage* message) = 0;
    virtual void setDelegate(PokerTransportDelegate* delegate) = 0;
    virtual void onQueueReceivedMessage(SessionMessage* message) = 0;
    virtual void onFinishReceivedMessages() = 0;
    virtual void onStateChanged(int state) = 0;
    virtual void onError(int code) = 0;
    virtual void onReconnect() = 0;
};
