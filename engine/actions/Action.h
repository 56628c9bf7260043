#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time. The action manager steps it once per frame with
// the frame's time; update(t) receives the progress from 0 to 1. copy() and reverse() give
// new, autoreleased actions; reverse() is null where an action has no reverse (the "to"
// actions, which know only where they end).
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual Action* copy() const = 0;
    virtual Action* reverse() const { return nullptr; }

    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const { return true; }
    virtual void step(float dt);
    virtual void update(float t);

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    // The target is not retained: the action manager keeps it alive while the action runs.
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a known length in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }
    FiniteTimeAction* copy() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float duration_ = 0.0f;
};

}  // namespace engine
