#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/input/TargetedTouchDelegate.h"
#include "engine/input/TargetedTouchHandler.h"
#include "engine/input/Touch.h"

namespace engine {

// Hands each touch to the targeted delegates in priority order: the lowest number first and,
// at equal priority, the latest registration first. A delegate that claims a touch on began
// gets its moves and its end or cancellation; a swallowing delegate that claimed a touch
// keeps it from every delegate after it. Delegates are not retained: they remove themselves
// before they go. Registrations changed during a dispatch apply once the dispatch is over
// (a removed delegate is not called again at once).
class TouchDispatcher {
public:
    static TouchDispatcher* getInstance();

    void addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(TargetedTouchDelegate* delegate);
    void removeAllDelegates();
    void setPriority(int priority, TargetedTouchDelegate* delegate);
    TargetedTouchHandler* findHandler(TargetedTouchDelegate* delegate) const;
    // The live handlers in dispatch order.
    std::vector<TargetedTouchHandler*> getTargetedHandlers() const;

    // The claimant takes the touch: every other handler that holds it is sent a cancellation
    // and loses it; the claimant's handler holds it from now on.
    void claimTouch(TargetedTouchDelegate* claimant, Touch* touch);

    void setDispatchEvents(bool dispatch) { dispatchEvents_ = dispatch; }
    bool isDispatchEvents() const { return dispatchEvents_; }

    enum class Phase { Began, Moved, Ended, Cancelled };
    void touches(Phase phase, const std::vector<Touch*>& touches);

    // From the platform, in frame pixels (origin top-left): touches are tracked by id.
    void handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]);

private:
    TouchDispatcher() = default;
    void dispatchOne(Phase phase, Touch* touch, const std::vector<std::shared_ptr<TargetedTouchHandler>>& order);
    void applyPendingChanges();
    void sortHandlers();
    // Sorts now, or after the dispatch under way.
    void sortHandlersWhenIdle();
    std::vector<Touch*> trackedTouches(Phase phase, int count, const int ids[], const float xs[], const float ys[]);
    // Ends or cancels tracked touches and forgets their ids.
    void finishTouches(Phase phase, int count, const int ids[], const float xs[], const float ys[]);

    std::vector<std::shared_ptr<TargetedTouchHandler>> handlers_;
    std::vector<std::shared_ptr<TargetedTouchHandler>> toAdd_;
    std::map<int, RefPtr<Touch>> activeTouches_;
    unsigned long nextOrder_ = 0;
    int dispatching_ = 0;
    bool sortPending_ = false;
    bool dispatchEvents_ = true;
};

}  // namespace engine
