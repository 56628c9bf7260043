/*
 * Holds the state of one registered delegate. The dispatcher orders handlers by priority and
 * order, uses the claimed touches to route later phases, and reads the removed flag to skip
 * handlers that it cannot erase yet.
 */
#pragma once

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"

namespace engine {

class TargetedTouchDelegate;

// A delegate's registration with the touch dispatcher: its priority, whether a claimed
// touch stops there, and the touches it has claimed.
class TargetedTouchHandler {
public:
    TargetedTouchHandler(TargetedTouchDelegate* delegate, int priority, bool swallows, unsigned long order)
        : delegate_(delegate), priority_(priority), swallowsTouches_(swallows), order_(order) {}

    TargetedTouchDelegate* getDelegate() const { return delegate_; }
    int getPriority() const { return priority_; }
    void setPriority(int priority) { priority_ = priority; }
    bool isSwallowsTouches() const { return swallowsTouches_; }
    unsigned long getOrder() const { return order_; }

    bool hasClaimed(const Touch* touch) const;
    void claim(Touch* touch);
    void unclaim(const Touch* touch);
    const std::vector<RefPtr<Touch>>& getClaimedTouches() const { return claimed_; }

    bool isRemoved() const { return removed_; }
    void markRemoved() { removed_ = true; }

private:
    TargetedTouchDelegate* delegate_;
    int priority_;
    bool swallowsTouches_;
    // Breaks ties between equal priorities; the dispatcher puts the higher number first.
    unsigned long order_;
    // Once set it is not cleared: a delegate that registers again gets a new handler.
    bool removed_ = false;
    // Owning references, so a claimed touch stays alive until it is unclaimed or the handler is
    // destroyed.
    std::vector<RefPtr<Touch>> claimed_;
};

}  // namespace engine
