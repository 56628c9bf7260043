/*
 * Drives callbacks from update(dt): first the per-frame entries in priority order, then the timers
 * that have come due. While updating_ is set, the vectors being walked have no entry erased or
 * shifted: a removal only flags the entry, new per-frame entries wait in pendingUpdates_, and new
 * timers are appended past the count taken at the start. After the walk the pending entries are
 * merged in, and compact() erases the flagged ones and gives back the reference each entry held on
 * its target.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/base/ExceptionGuard.h"

namespace engine {

namespace {
// Marks an endless timer in runsLeft. This is UINT_MAX, one above the largest finite count:
// UINT_MAX - 2 repeats make UINT_MAX - 1 runs.
constexpr unsigned int kForeverRuns = Scheduler::kRepeatForever + 1;
}

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    unscheduleAll();
}

void Scheduler::insertUpdate(const UpdateEntry& entry) {
    // Stable by priority: a new entry goes after every entry of the same priority.
    auto it = std::upper_bound(updates_.begin(), updates_.end(), entry.priority,
                               [](int priority, const UpdateEntry& e) { return priority < e.priority; });
    updates_.insert(it, entry);
}

void Scheduler::insertPendingUpdates() {
    // An entry removed while it waited is inserted too; its flag makes the compact() that follows
    // in update() drop it and release its target.
    std::vector<UpdateEntry> pending;
    pending.swap(pendingUpdates_);
    for (const UpdateEntry& entry : pending) insertUpdate(entry);
}

void Scheduler::scheduleUpdate(Ref* target, SEL_SCHEDULE selector, int priority, bool paused) {
    if (!target || !selector) return;
    // A live entry is changed in place: it keeps its priority and position, and no second
    // reference is taken. Flagged entries do not match, so a target unscheduled and scheduled
    // again within one update gets a fresh entry.
    for (auto* entries : {&updates_, &pendingUpdates_}) {
        for (auto& entry : *entries) {
            if (entry.target == target && !entry.removed) {
                entry.selector = selector;
                entry.paused = paused;
                return;
            }
        }
    }
    // One reference per entry, paired with the release in compact().
    target->retain();
    const UpdateEntry entry{target, selector, priority, paused || isTargetPaused(target), false};
    if (updating_) {
        pendingUpdates_.push_back(entry);
    } else {
        insertUpdate(entry);
    }
}

void Scheduler::unscheduleUpdate(Ref* target) {
    for (auto* entries : {&updates_, &pendingUpdates_}) {
        for (auto& entry : *entries) {
            if (entry.target == target && !entry.removed) {
                entry.removed = true;
                needsCompact_ = true;
            }
        }
    }
    if (!updating_) compact();
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    if (!target || !selector) return;
    // repeat counts the extra runs: 0 gives 1 run, 2 gives 3. Mapping kRepeatForever and above to
    // kForeverRuns also keeps UINT_MAX + 1 from wrapping to 0 runs.
    unsigned int runs = repeat >= kRepeatForever ? kForeverRuns : repeat + 1;
    for (auto& timer : timers_) {
        if (timer.target == target && timer.selector == selector && !timer.removed) {
            // The gathered time, the delay and the paused state stay as they were. A timer past
            // its delay with 0.4 s gathered that is given a 0.3 s interval is due at its next
            // unpaused update.
            timer.interval = interval;
            timer.runsLeft = runs;
            return;
        }
    }
    target->retain();
    timers_.push_back(TimerEntry{target, selector, interval, delay, 0.0f, runs, delay > 0.0f,
                                 paused || isTargetPaused(target), false});
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    for (auto& timer : timers_) {
        if (timer.target == target && timer.selector == selector && !timer.removed) {
            timer.removed = true;
            needsCompact_ = true;
        }
    }
    if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    for (auto& timer : timers_) {
        if (timer.target == target && !timer.removed) {
            timer.removed = true;
            needsCompact_ = true;
        }
    }
    unscheduleUpdate(target);
    // Without this, entries scheduled later for the same target would start paused.
    pausedTargets_.erase(std::remove(pausedTargets_.begin(), pausedTargets_.end(), target), pausedTargets_.end());
}

void Scheduler::unscheduleAll() {
    for (auto& timer : timers_) timer.removed = true;
    for (auto& entry : updates_) entry.removed = true;
    for (auto& entry : pendingUpdates_) entry.removed = true;
    needsCompact_ = true;
    pausedTargets_.clear();
    if (!updating_) compact();
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, Ref* target) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const TimerEntry& t) { return t.target == target && t.selector == selector && !t.removed; });
}

void Scheduler::pauseTarget(Ref* target) {
    // Remembered even when the target has no entries yet, so that schedule() and scheduleUpdate()
    // create its later ones paused.
    if (!isTargetPaused(target)) pausedTargets_.push_back(target);
    for (auto& timer : timers_)
        if (timer.target == target) timer.paused = true;
    for (auto& entry : updates_)
        if (entry.target == target) entry.paused = true;
    for (auto& entry : pendingUpdates_)
        if (entry.target == target) entry.paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    pausedTargets_.erase(std::remove(pausedTargets_.begin(), pausedTargets_.end(), target), pausedTargets_.end());
    for (auto& timer : timers_)
        if (timer.target == target) timer.paused = false;
    for (auto& entry : updates_)
        if (entry.target == target) entry.paused = false;
    for (auto& entry : pendingUpdates_)
        if (entry.target == target) entry.paused = false;
}

bool Scheduler::isTargetPaused(Ref* target) const {
    return std::find(pausedTargets_.begin(), pausedTargets_.end(), target) != pausedTargets_.end();
}

void Scheduler::update(float dt) {
    // Scales timers and per-frame updates alike: at scale 0.5 a dt of 0.2 counts as 0.1. At scale
    // 0 per-frame updates still run, with dt 0.
    dt *= timeScale_;
    updating_ = true;
    // Timers scheduled by this update's callbacks, per-frame ones included, start next update.
    const std::size_t timerCount = timers_.size();
    runUpdates(dt);
    runTimers(dt, timerCount);
    // Has to be cleared before compact(), which returns at once while it is set.
    updating_ = false;
    insertPendingUpdates();
    compact();
}

void Scheduler::runUpdates(float dt) {
    const std::size_t count = updates_.size();
    for (std::size_t i = 0; i < count && i < updates_.size(); ++i) {
        // The flags are read when the entry's turn comes, so a callback can still remove or pause
        // an entry further on in this pass.
        UpdateEntry entry = updates_[i];
        if (entry.removed || entry.paused) continue;
        guardBoundary("a per-frame update", [&entry, dt] { (entry.target->*entry.selector)(dt); });
    }
}

void Scheduler::runTimers(float dt, std::size_t count) {
    // Index walk: a callback may append entries (they wait for the next update).
    for (std::size_t i = 0; i < count; ++i) {
        // The index stays in range because compact() does nothing during an update, so timers_ can
        // grow here but not shrink.
        if (timers_[i].removed || timers_[i].paused) continue;
        fireTimer(timers_[i], dt);
    }
}

void Scheduler::fireTimer(TimerEntry& timerRef, float dt) {
    // The callback may grow timers_, so nothing of the entry is touched after the call.
    TimerEntry* timer = &timerRef;
    timer->elapsed += dt;
    const float due = timer->useDelay ? timer->delay : timer->interval;
    if (timer->elapsed < due) return;
    const float elapsed = timer->elapsed;
    timer->useDelay = false;
    // Keep the remainder so repeating timers do not drift, but never run twice in one update.
    timer->elapsed = elapsed - due;
    // With interval 0.5 and steps of 0.2 the timer fires at 0.6 and keeps 0.1. A single step of
    // 1.3 would leave 0.8, more than a whole interval, so the remainder is dropped.
    if (timer->elapsed >= timer->interval) timer->elapsed = 0.0f;
    // Flagged before the callback, so that during the last run isScheduled() already answers false
    // for this entry and scheduling the pair again creates a new one.
    if (timer->runsLeft != kForeverRuns && --timer->runsLeft == 0) {
        timer->removed = true;
        needsCompact_ = true;
    }
    Ref* target = timer->target;
    SEL_SCHEDULE selector = timer->selector;
    guardBoundary("a scheduled callback", [target, selector, elapsed] { (target->*selector)(elapsed); });
}

void Scheduler::compact() {
    if (!needsCompact_ || updating_) return;
    // Cleared first, so that a destructor run by the releases below can flag more entries and
    // compact again.
    needsCompact_ = false;
    std::vector<Ref*> toRelease;
    auto removeDead = [&toRelease](auto& entries) {
        // Being stable, the partition preserves the priority order of updates_ and the scheduling
        // order of timers_. The dead entries gather at the tail, where their targets can still be
        // read.
        auto keep = std::stable_partition(entries.begin(), entries.end(), [](const auto& e) { return !e.removed; });
        for (auto it = keep; it != entries.end(); ++it) toRelease.push_back(it->target);
        entries.erase(keep, entries.end());
    };
    removeDead(timers_);
    removeDead(updates_);
    removeDead(pendingUpdates_);
    // Released last: a destructor may call back into the scheduler.
    for (Ref* target : toRelease) target->release();
}

}  // namespace engine
