/*
 * A delay has no direction, so copy and reverse both build a new one of the same length.
 */
#include "engine/actions/DelayTime.h"

namespace engine {

DelayTime* DelayTime::create(float duration) {
    auto* action = new DelayTime();
    action->initWithDuration(duration);
    return static_cast<DelayTime*>(action->autorelease());
}

DelayTime* DelayTime::copy() const {
    return create(duration_);
}

DelayTime* DelayTime::reverse() const {
    return create(duration_);
}

}  // namespace engine
