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
    uint32_t rejectActions = 0;  // the next N table actions are answered with rejectCode
    int rejectCode = 2;          // E_INVALID
    uint32_t withholdResponses = 0;  // the next N table actions are played but not answered
    bool splitFrames = false;
    EnvelopeMode envelope = EnvelopeMode::Bare;
    bool foreignTableFrames = false;  // every table state is preceded by one of another table
    std::string garbageOnJoin;        // wrong-protocol bytes right after a join: http, tls, junk
    bool closeOnJoin = false;
};

bool parseEnvelopeMode(const std::string& text, EnvelopeMode& mode);
const char* envelopeModeName(EnvelopeMode mode);

}  // namespace localserver
