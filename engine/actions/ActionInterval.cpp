#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cfloat>

namespace engine {

bool ActionInterval::initWithDuration(float duration) {
    // A zero duration would divide by zero; such an action finishes at its first step.
    duration_ = duration > 0.0f ? duration : FLT_EPSILON;
    elapsed_ = 0.0f;
    firstTick_ = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0f;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0.0f;
    } else {
        elapsed_ += dt;
    }
    update(std::max(0.0f, std::min(1.0f, elapsed_ / std::max(duration_, FLT_EPSILON))));
}

}  // namespace engine
