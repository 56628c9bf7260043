/*
 * Turns text keys and values into settings of a FaultSwitches and supplies the junk byte strings
 * that garbage_on_join can name. applyFaultSwitch handles flags, the envelope mode and the garbage
 * kind first and reads what is left as a number. A false result means the key or value was refused
 * and the settings are as before. The kinds it accepts and the bytes garbageBytes returns come
 * from one table, so they can't drift apart.
 */
#include "FaultSwitches.h"

#include <initializer_list>
#include <map>

#include "DecimalText.h"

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

// Matches exact lower-case words, so "TRUE" is refused and flag keeps its value.
bool flagValue(const std::string& text, bool& flag) {
    if (text == "1" || text == "true" || text == "yes" || text == "on") {
        flag = true;
        return true;
    }
    if (text == "0" || text == "false" || text == "no" || text == "off") {
        flag = false;
        return true;
    }
    return false;
}

// Copies by iterator range, so zero bytes stay in the string instead of ending it.
std::string bytes(std::initializer_list<unsigned char> list) {
    return std::string(list.begin(), list.end());
}

const std::map<std::string, std::string>& garbageKinds() {
    // Built on first use and kept until the program ends, so a reference to it can be returned.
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

bool applyFaultSwitch(FaultSwitches& f, const std::string& key, const std::string& value) {
    uint64_t number = 0;
    if (key == "drop_pongs") return flagValue(value, f.dropPongs);
    if (key == "split_frames") return flagValue(value, f.splitFrames);
    if (key == "foreign_table_frames") return flagValue(value, f.foreignTableFrames);
    if (key == "close_on_join") return flagValue(value, f.closeOnJoin);
    if (key == "envelope") return parseEnvelopeMode(value, f.envelope);
    // An empty value is accepted here too. An unknown kind falls through to the number parsing,
    // and even one made of digits is refused at the end of the key chain.
    if (key == "garbage_on_join" && (value.empty() || isGarbageKind(value))) {
        f.garbageOnJoin = value;
        return true;
    }
    // The cap at UINT32_MAX keeps the casts below from cutting off bits.
    if (!parseDecimal(value, UINT32_MAX, number)) {
        return false;
    }
    if (key == "pong_delay_ms") f.pongDelayMs = static_cast<uint32_t>(number);
    else if (key == "reject_actions") f.rejectActions = static_cast<uint32_t>(number);
    else if (key == "reject_code" && number <= 10) f.rejectCode = static_cast<int>(number);
    else if (key == "withhold_responses") f.withholdResponses = static_cast<uint32_t>(number);
    else return false;
    return true;
}

bool isGarbageKind(const std::string& kind) {
    return garbageKinds().count(kind) != 0;
}

// An unknown kind gives an empty string.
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
