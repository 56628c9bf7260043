/*
 * Moves a node in a straight line from its position at the start to a stored end point.
 */
#include "engine/actions/MoveTo.h"

#include "engine/scene/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Point& position) {
    auto* action = new MoveTo();
    action->initWithDuration(duration, position);
    return static_cast<MoveTo*>(action->autorelease());
}

bool MoveTo::initWithDuration(float duration, const Point& position) {
    ActionInterval::initWithDuration(duration);
    end_ = position;
    return true;
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at each start, so a copy or a second run sets out from wherever the target is then.
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    // The end point exactly, not start + delta rounded.
    if (target_) target_->setPosition(t >= 1.0f ? end_ : start_ + (end_ - start_) * t);
}

// Carries over the end point only; the start belongs to a run.
MoveTo* MoveTo::copy() const {
    return create(duration_, end_);
}

}  // namespace engine
