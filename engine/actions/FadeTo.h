#pragma once

#include <cstdint>

#include "engine/actions/ActionInterval.h"

namespace engine {

class RGBAProtocol;

// Changes the opacity of a target that has one (a sprite, a colour layer, a label) to a value
// over the duration; other targets are left alone.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    bool initWithDuration(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* copy() const override;

protected:
    // The target's opacity side, found once at start rather than on every step.
    RGBAProtocol* rgba_ = nullptr;
    std::uint8_t to_ = 255;
    std::uint8_t from_ = 255;
};

}  // namespace engine
