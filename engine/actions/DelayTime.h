/*
 * Leaves all timing to the interval base; update() is empty, so the target is untouched.
 */
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Waits for its duration.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float) override {}
    DelayTime* copy() const override;
    DelayTime* reverse() const override;
};

}  // namespace engine
