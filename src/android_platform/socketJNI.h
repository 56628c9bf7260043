#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class PokerStreamTransport;
class SocketCalls;
class TransportSocket;

// The one transport that receives the Java socket's callbacks; null when there is none.
// Read on Java threads for the early check and again on the engine thread before use.
PokerStreamTransport* androidGetSocketOwner();
void androidSetSocketOwner(PokerStreamTransport* owner);

// The connection asked for last: it changes with every androidSocketConnect, once the Java
// side has given up the connection before it, so received bytes can tell which one they came
// from. Any thread.
std::uint64_t androidCurrentSocketConnection();

// Requests to the Java socket, made on the engine thread. A missing Java method is logged at
// level 3 and nothing else happens.
void androidSocketConnect(const std::string& host, std::uint32_t port, bool isSSL);
void androidSendBytes(const std::uint8_t* bytes, std::size_t count);
void androidDisconnectExplicit(PokerStreamTransport* transport);
// The session on the current connection was confirmed (its join answered). Until then a
// connection that the peer drops again counts as one more failed attempt of the Java side's
// reconnecting, so a peer that accepts and closes at once is not reconnected for ever.
void androidSocketSessionConfirmed();

// The calls above as the stream transport's socket.
TransportSocket* androidTransportSocket();

// Sends the requests above somewhere other than the Java socket; null restores it.
void androidSetSocketCalls(SocketCalls* calls);
