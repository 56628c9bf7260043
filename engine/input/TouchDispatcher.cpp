/*
 * Turns the platform's touch arrays into Touch objects and offers them to the registered handlers.
 * The handleTouches methods look ids up through trackedTouches and pass the result to touches,
 * which walks a snapshot of handlers_ with dispatchOne for each touch. Claims, made on began or
 * through claimTouch, decide which handlers see the later phases. dispatching_ counts the
 * dispatches under way: while it is above zero, removals only mark handlers, additions wait in
 * toAdd_ and sorting is put off, until applyPendingChanges settles all three after the outermost
 * dispatch.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/render/GLView.h"

namespace engine {

TouchDispatcher* TouchDispatcher::getInstance() {
    // Allocated with new and not deleted, so it still exists while static objects are destroyed at
    // exit.
    static TouchDispatcher* dispatcher = new TouchDispatcher();
    return dispatcher;
}

void TouchDispatcher::sortHandlers() {
    std::stable_sort(handlers_.begin(), handlers_.end(),
                     [](const std::shared_ptr<TargetedTouchHandler>& a,
                        const std::shared_ptr<TargetedTouchHandler>& b) {
                         // Order numbers count up, so the larger one is the later registration.
                         // Handlers 1, 2 and 3 with priorities 0, -1 and 0 are sorted as 2, 3, 1.
                         if (a->getPriority() != b->getPriority()) return a->getPriority() < b->getPriority();
                         return a->getOrder() > b->getOrder();
                     });
    sortPending_ = false;
}

void TouchDispatcher::sortHandlersWhenIdle() {
    if (dispatching_) {
        sortPending_ = true;
        return;
    }
    sortHandlers();
}

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallowsTouches) {
    if (!delegate) return;
    if (TargetedTouchHandler* existing = findHandler(delegate)) {
        // One registration per delegate: a second one only updates the priority.
        existing->setPriority(priority);
        sortHandlersWhenIdle();
        return;
    }
    // findHandler passes over removed handlers, so a delegate removed and added again during a
    // dispatch gets a new handler, whose higher order puts it ahead of its equals.
    auto handler = std::make_shared<TargetedTouchHandler>(delegate, priority, swallowsTouches, ++nextOrder_);
    if (dispatching_) {
        toAdd_.push_back(std::move(handler));
        return;
    }
    handlers_.push_back(std::move(handler));
    sortHandlers();
}

void TouchDispatcher::removeDelegate(TargetedTouchDelegate* delegate) {
    auto dropFrom = [&](std::vector<std::shared_ptr<TargetedTouchHandler>>& list) {
        for (auto& handler : list) {
            // Running walks check this mark: dispatchOne and claimTouch work on copies of the list
            // that share these handler objects, so a delegate still in their copy is skipped at
            // once.
            if (handler->getDelegate() == delegate) handler->markRemoved();
        }
        if (!dispatching_) {
            list.erase(std::remove_if(list.begin(), list.end(), [](const auto& h) { return h->isRemoved(); }),
                       list.end());
        }
    };
    dropFrom(handlers_);
    dropFrom(toAdd_);
}

void TouchDispatcher::removeAllDelegates() {
    for (auto& handler : handlers_) handler->markRemoved();
    // These can go at once, even during a dispatch, as they have not joined a list that is being
    // walked.
    toAdd_.clear();
    if (!dispatching_) handlers_.clear();
}

void TouchDispatcher::setPriority(int priority, TargetedTouchDelegate* delegate) {
    if (TargetedTouchHandler* handler = findHandler(delegate)) {
        handler->setPriority(priority);
        sortHandlersWhenIdle();
    }
}

TargetedTouchHandler* TouchDispatcher::findHandler(TargetedTouchDelegate* delegate) const {
    for (const auto* list : {&handlers_, &toAdd_}) {
        for (const auto& handler : *list) {
            // The pointer is borrowed: the shared_ptr in the list owns the handler, so do not keep
            // it past a removal.
            if (handler->getDelegate() == delegate && !handler->isRemoved()) return handler.get();
        }
    }
    return nullptr;
}

std::vector<TargetedTouchHandler*> TouchDispatcher::getTargetedHandlers() const {
    std::vector<TargetedTouchHandler*> live;
    for (const auto& handler : handlers_) {
        if (!handler->isRemoved()) live.push_back(handler.get());
    }
    return live;
}

void TouchDispatcher::claimTouch(TargetedTouchDelegate* claimant, Touch* touch) {
    if (!touch) return;
    RefPtr<Touch> keep(touch);
    // A copy, because onTouchCancelled may add or remove delegates, and outside a dispatch that
    // changes handlers_ immediately.
    const auto order = handlers_;
    for (const auto& handler : order) {
        if (handler->isRemoved()) continue;
        if (handler->getDelegate() == claimant) {
            handler->claim(touch);
        } else if (handler->hasClaimed(touch)) {
            // The claim goes before the callback, so a claimTouch made from inside it does not
            // cancel this handler a second time.
            handler->unclaim(touch);
            handler->getDelegate()->onTouchCancelled(touch);
        }
    }
}

void TouchDispatcher::dispatchOne(Phase phase, Touch* touch,
                                  const std::vector<std::shared_ptr<TargetedTouchHandler>>& order) {
    for (const auto& handler : order) {
        if (handler->isRemoved()) continue;
        TargetedTouchDelegate* delegate = handler->getDelegate();
        if (phase == Phase::Began) {
            if (!delegate->onTouchBegan(touch)) continue;
            // The delegate may have removed itself in onTouchBegan. No claim is recorded then, and
            // the touch goes on to the next handler even if this one swallows.
            if (handler->isRemoved()) continue;
            handler->claim(touch);
        } else {
            if (!handler->hasClaimed(touch)) continue;
            if (phase == Phase::Moved) {
                delegate->onTouchMoved(touch);
            } else {
                // Dropped before the callback, which may remove the delegate or end its life;
                // after it only the handler is used, kept alive by order.
                handler->unclaim(touch);
                if (phase == Phase::Ended) {
                    delegate->onTouchEnded(touch);
                } else {
                    delegate->onTouchCancelled(touch);
                }
            }
        }
        // Reached only when this handler had the touch. If A claims, then B claims and swallows, C
        // after them is not asked on began, and the later phases stop at B as well.
        if (handler->isSwallowsTouches()) return;
    }
}

void TouchDispatcher::touches(Phase phase, const std::vector<Touch*>& touchList) {
    // Only delivery stops when events are off: the callers have already updated activeTouches_, so
    // tracking stays in step with the platform.
    if (!dispatchEvents_ || touchList.empty()) return;
    {
        // Left even when a handler throws: a depth that stayed raised would hold every later
        // registration back for good.
        struct DispatchDepth {
            explicit DispatchDepth(int& depth) : depth_(depth) { ++depth_; }
            ~DispatchDepth() { --depth_; }
            int& depth_;
        } depth(dispatching_);
        // A snapshot: handlers registered meanwhile wait for the next touch.
        const auto order = handlers_;
        for (Touch* touch : touchList) {
            // A callback may drop the last other reference to the touch while later handlers still
            // need it.
            RefPtr<Touch> keep(touch);
            dispatchOne(phase, touch, order);
        }
    }
    // A nested dispatch leaves the changes to the outermost one, whose walk is still going on.
    if (!dispatching_) applyPendingChanges();
}

void TouchDispatcher::applyPendingChanges() {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [](const auto& h) { return h->isRemoved(); }),
                    handlers_.end());
    for (auto& handler : toAdd_) {
        if (handler->isRemoved()) continue;
        handlers_.push_back(std::move(handler));
        // The handler was appended without regard to its priority, so the list is out of order
        // until sorted.
        sortPending_ = true;
    }
    toAdd_.clear();
    // Removal keeps the order, so most touches (moves above all) need no sort.
    if (sortPending_) sortHandlers();
}

std::vector<Touch*> TouchDispatcher::trackedTouches(Phase phase, int count, const int ids[], const float xs[],
                                                    const float ys[]) {
    std::vector<Touch*> result;
    GLView* view = Director::getInstance()->getOpenGLView();
    for (int i = 0; i < count; ++i) {
        // Without a view the frame pixels are used unconverted.
        const Point p = view ? view->convertFrameToDesign(xs[i], ys[i]) : Point(xs[i], ys[i]);
        auto it = activeTouches_.find(ids[i]);
        if (phase == Phase::Began) {
            if (it != activeTouches_.end()) continue;  // the platform repeated a began
            auto touch = RefPtr<Touch>::adopt(new Touch());
            touch->setTouchInfo(ids[i], p.x, p.y);
            it = activeTouches_.emplace(ids[i], touch).first;
        } else {
            if (it == activeTouches_.end()) continue;  // never began: nobody knows it
            it->second->setTouchInfo(ids[i], p.x, p.y);
        }
        // A plain pointer: the reference in activeTouches_ keeps the touch alive until
        // finishTouches erases its id.
        result.push_back(it->second.get());
    }
    return result;
}

void TouchDispatcher::handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]) {
    // If every id was a repeat, the list is empty and touches returns at once.
    touches(Phase::Began, trackedTouches(Phase::Began, count, ids, xs, ys));
}

void TouchDispatcher::handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]) {
    touches(Phase::Moved, trackedTouches(Phase::Moved, count, ids, xs, ys));
}

void TouchDispatcher::handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]) {
    finishTouches(Phase::Ended, count, ids, xs, ys);
}

void TouchDispatcher::handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]) {
    finishTouches(Phase::Cancelled, count, ids, xs, ys);
}

void TouchDispatcher::finishTouches(Phase phase, int count, const int ids[], const float xs[], const float ys[]) {
    // The ids are free again before dispatch; the list keeps the touches alive through it.
    std::vector<RefPtr<Touch>> ending;
    // The lookup has to come before the erase below, and it also records the final location.
    // References are taken here because the erase drops the map's own.
    for (Touch* t : trackedTouches(phase, count, ids, xs, ys)) ending.emplace_back(t);
    std::vector<Touch*> list;
    for (auto& t : ending) {
        list.push_back(t.get());
        // With the id free, a began that arrives from inside a callback starts a new Touch instead
        // of being skipped as a repeat.
        activeTouches_.erase(t->getID());
    }
    touches(phase, list);
}

}  // namespace engine
