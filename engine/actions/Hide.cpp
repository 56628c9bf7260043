/*
 * Hides the target whatever the progress value, and does nothing without a target; copies need no
 * state.
 */
#include "engine/actions/Hide.h"

#include "engine/actions/Show.h"
#include "engine/scene/Node.h"

namespace engine {

Hide* Hide::create() {
    return static_cast<Hide*>((new Hide())->autorelease());
}

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

Hide* Hide::copy() const {
    return create();
}

ActionInstant* Hide::reverse() const {
    return Show::create();
}

}  // namespace engine
