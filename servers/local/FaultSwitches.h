#pragma once

#include <cstdint>
#include <string>

namespace localserver {

enum class EnvelopeMode { Bare, Always, Alternate };

// Misbehaviour on purpose, for the tests of the client: set at start by flags and switched
// while a session runs through the control channel.
struct FaultSwitches {
    bool dropPongs = false;
    uint32_t pongDelayMs = 0;
    uint32_t rejectActions = 0;      // the next N table actions are answered with rejectCode
    int rejectCode = 2;              // E_INVALID
    uint32_t withholdResponses = 0;  // the next N table actions are played but not answered
    bool splitFrames = false;
    EnvelopeMode envelope = EnvelopeMode::Bare;
    bool foreignTableFrames = false;  // every table state is preceded by one of another table
    std::string garbageOnJoin;        // wrong-protocol bytes right after a join: http, tls, junk
    bool closeOnJoin = false;
};

bool parseEnvelopeMode(const std::string& text, EnvelopeMode& mode);
// One switch by its control-channel name ("drop_pongs", "reject_actions", ...); false, changing
// nothing, for an unknown name or a bad value.
bool applyFaultSwitch(FaultSwitches& switches, const std::string& key, const std::string& value);

// Bytes of another protocol, as a client that reached the wrong port would see them: http
// (a GET), post, head, connect, tls (a TLS 1.0 client hello), sslv2, socks (a SOCKS4 request),
// long_name (a frame whose type name is 256 bytes) or junk.
bool isGarbageKind(const std::string& kind);
// Empty for an unknown kind.
std::string garbageBytes(const std::string& kind);
const char* envelopeModeName(EnvelopeMode mode);

}  // namespace localserver
