#include "FaultSwitches.h"

#include <map>

namespace localserver {

bool parseEnvelopeMode(const std::string& text, EnvelopeMode& mode) {
    if (text == "bare") {
        mode = EnvelopeMode::Bare;
    } else if (text == "always") {
        mode = EnvelopeMode::Always;
    } else if (text == "alternate") {
        mode = EnvelopeMode::Alternate;
    } else {
        return false;
    }
    return true;
}

namespace {

std::string bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

const std::map<std::string, std::string>& garbageKinds() {
    static const std::map<std::string, std::string> kKinds = {
        {"http", "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n"},
        {"post", "POST /api/guest_session/ HTTP/1.1\r\nContent-Length: 0\r\n\r\n"},
        {"head", "HEAD / HTTP/1.1\r\n\r\n"},
        {"connect", "CONNECT 127.0.0.1:443 HTTP/1.1\r\n\r\n"},
        {"tls", bytes({0x16, 0x03, 0x01, 0x00, 0x2f, 0x01, 0x00, 0x00, 0x2b, 0x03, 0x01})},
        {"sslv2", bytes({0x80, 0x62, 0x01, 0x03, 0x01, 0x00, 0x39, 0x00, 0x00, 0x00, 0x20})},
        {"socks", bytes({0x04, 0x01, 0x00, 0x50, 0x7f, 0x00, 0x00, 0x01, 0x00})},
        {"long_name", bytes({0x00, 0x00, 0x01, 0x00}) + std::string(256, 'x') + bytes({0x00, 0x00, 0x00, 0x00})},
        {"junk", bytes({0xde, 0xad, 0xbe, 0xef, 0x00, 0x01, 0x02, 0x03})},
    };
    return kKinds;
}

}  // namespace

bool isGarbageKind(const std::string& kind) { return garbageKinds().count(kind) != 0; }

std::string garbageBytes(const std::string& kind) {
    auto it = garbageKinds().find(kind);
    return it == garbageKinds().end() ? std::string() : it->second;
}

const char* envelopeModeName(EnvelopeMode mode) {
    switch (mode) {
    case EnvelopeMode::Bare: return "bare";
    case EnvelopeMode::Always: return "always";
    case EnvelopeMode::Alternate: return "alternate";
    }
    return "bare";
}

}  // namespace localserver
