#pragma once

#include "engine/actions/Action.h"

namespace engine {

// An action that happens at once: its first step performs it and it is done.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;
    ActionInstant* copy() const override = 0;
    ActionInstant* reverse() const override { return copy(); }

private:
    bool done_ = false;
};

}  // namespace engine
