#pragma once

#include "engine/actions/Action.h"

namespace engine {

// An action that runs over its duration. The first step after the start shows the start
// state (progress 0); each later step adds its time, and the action is done once the
// elapsed time reaches the duration.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return elapsed_ >= duration_; }
    float getElapsed() const { return elapsed_; }
    ActionInterval* copy() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    float elapsed_ = 0.0f;
    bool firstTick_ = true;
};

}  // namespace engine
