/*
 * Keeps one process-wide socket pointer, null until install() sets it, without owning it.
 */
#include "net/TransportSocket.h"

namespace {

TransportSocket* gTransportSocket = nullptr;

}  // namespace

TransportSocket* TransportSocket::installed() {
    return gTransportSocket;
}

void TransportSocket::install(TransportSocket* socket) {
    gTransportSocket = socket;
}
