/*
 * Shows the target whatever the progress value, and does nothing without a target; copies need no
 * state.
 */
#include "engine/actions/Show.h"

#include "engine/actions/Hide.h"
#include "engine/scene/Node.h"

namespace engine {

Show* Show::create() {
    return static_cast<Show*>((new Show())->autorelease());
}

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Show* Show::copy() const {
    return create();
}

ActionInstant* Show::reverse() const {
    return Hide::create();
}

}  // namespace engine
