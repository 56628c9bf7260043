/*
 * Turns a network state into the name of its constant, for readable output. The names are string
 * literals, so the caller must not free them; a number without a case gives "unknown", never null.
 */
#include "net/PokerTransportProtocol.h"

const char* NetworkState_toString(int state) {
    switch (state) {
        case NetworkState_init: return "NetworkState_init";
        case NetworkState_pendingAuthentication: return "NetworkState_pendingAuthentication";
        case NetworkState_authenticated: return "NetworkState_authenticated";
        case NetworkState_connectingToServer: return "NetworkState_connectingToServer";
        case NetworkState_connected: return "NetworkState_connected";
        case NetworkState_disconnecting: return "NetworkState_disconnecting";
        case NetworkState_notAvailable: return "NetworkState_notAvailable";
        default: return "unknown";
    }
}
