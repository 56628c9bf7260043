#pragma once

namespace engine {

class Touch;

// Receives single touches from the touch dispatcher. A delegate that answers true to
// onTouchBegan claims the touch and receives its moves, end or cancellation.
class TargetedTouchDelegate {
public:
    virtual ~TargetedTouchDelegate() = default;
    virtual bool onTouchBegan(Touch* touch) { return false; }
    virtual void onTouchMoved(Touch* touch) {}
    virtual void onTouchEnded(Touch* touch) {}
    virtual void onTouchCancelled(Touch* touch) {}
};

}  // namespace engine
