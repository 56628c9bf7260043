#pragma once

#include <cstddef>
#include <cstdint>

namespace localserver {

// What game connections may cost the server. A client joins right after it connects and its
// frames are small; anything beyond these is refused, so that connections that never join, or
// that park partial frames, cannot take the server's memory or file descriptors.
struct ConnectionLimits {
    uint32_t joinTimeoutMs = 10000;
    // Connections beyond it are told so in a response and closed.
    uint32_t maxConnections = 256;
    // Bytes waiting for the rest of their frame, per connection and over all of them.
    size_t maxBufferedBytes = 64 * 1024;
    size_t maxBufferedTotal = 4 * 1024 * 1024;
};

}  // namespace localserver
