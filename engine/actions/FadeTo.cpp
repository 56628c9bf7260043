/*
 * Blends opacity from the value read at the start to a fixed end value, working on the target's
 * RGBAProtocol side.
 */
#include "engine/actions/FadeTo.h"

#include <cmath>

#include "engine/scene/Node.h"
#include "engine/scene/RGBAProtocol.h"

namespace engine {

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    auto* action = new FadeTo();
    action->initWithDuration(duration, opacity);
    return static_cast<FadeTo*>(action->autorelease());
}

bool FadeTo::initWithDuration(float duration, std::uint8_t opacity) {
    ActionInterval::initWithDuration(duration);
    to_ = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Null for a target without opacity; update() then does nothing and the action just runs out
    // its time.
    rgba_ = dynamic_cast<RGBAProtocol*>(target);
    if (rgba_) from_ = rgba_->getOpacity();
}

void FadeTo::update(float t) {
    // No target once stopped; the cached side belongs to the target it started with.
    if (!target_ || !rgba_) return;
    // Fading from 255 to 0, progress 0.5 gives 127.5, which lround takes to 128.
    const float value = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
    rgba_->setOpacity(static_cast<std::uint8_t>(std::lround(value)));
}

FadeTo* FadeTo::copy() const {
    return create(duration_, to_);
}

}  // namespace engine
