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
    if (auto* rgba = dynamic_cast<RGBAProtocol*>(target)) from_ = rgba->getOpacity();
}

void FadeTo::update(float t) {
    auto* rgba = dynamic_cast<RGBAProtocol*>(target_);
    if (!rgba) return;
    const float value = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
    rgba->setOpacity(static_cast<std::uint8_t>(std::lround(value)));
}

FadeTo* FadeTo::copy() const {
    return create(duration_, to_);
}

}  // namespace engine
