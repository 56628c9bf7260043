/*
 * Moves a node along a fixed offset from the position it had when the action started.
 */
#include "engine/actions/MoveBy.h"

#include "engine/scene/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Point& delta) {
    auto* action = new MoveBy();
    action->initWithDuration(duration, delta);
    return static_cast<MoveBy*>(action->autorelease());
}

bool MoveBy::initWithDuration(float duration, const Point& delta) {
    ActionInterval::initWithDuration(duration);
    delta_ = delta;
    return true;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveBy::update(float t) {
    // Computed from the start, not the last frame, so rounding does not add up: from (10, 20) by
    // (100, 0), progress 0.25 gives (35, 20).
    if (target_) target_->setPosition(start_ + delta_ * t);
}

MoveBy* MoveBy::copy() const {
    return create(duration_, delta_);
}

MoveBy* MoveBy::reverse() const {
    return create(duration_, -delta_);
}

}  // namespace engine
