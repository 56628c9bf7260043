/*
 * Loops an interval action by stepping it directly and restarting it within the same step in which
 * it ends.
 */
#include "engine/actions/RepeatForever.h"

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* repeat = new RepeatForever();
    repeat->inner_ = action;
    return static_cast<RepeatForever*>(repeat->autorelease());
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    inner_->step(dt);
    // The inner step may have stopped this action, leaving no target to restart on.
    if (!target_ || !inner_->isDone()) return;
    const float overshoot = inner_->getElapsed() - inner_->getDuration();
    inner_->stop();
    inner_->startWithTarget(target_);
    // The first step after a start ignores its time, so it is spent on zero. A 1 second action at
    // 1.25 then gets the 0.25 left over.
    inner_->step(0.0f);
    if (overshoot > 0.0f) inner_->step(overshoot);
}

RepeatForever* RepeatForever::copy() const {
    return create(inner_->copy());
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* reversed = inner_->reverse();
    return reversed ? create(reversed) : nullptr;
}

}  // namespace engine
