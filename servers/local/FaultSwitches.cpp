#include "FaultSwitches.h"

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

const char* envelopeModeName(EnvelopeMode mode) {
    switch (mode) {
    case EnvelopeMode::Bare: return "bare";
    case EnvelopeMode::Always: return "always";
    case EnvelopeMode::Alternate: return "alternate";
    }
    return "bare";
}

}  // namespace localserver
