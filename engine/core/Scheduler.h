#pragma once

#include <climits>
#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Runs per-frame updates (by priority, lower first) and timed selectors (in scheduling
// order) on the engine thread. Targets are retained while they have entries.
// Entries may be added or removed from inside a callback: removals take effect at once,
// additions (timers and per-frame updates alike) run from the next update on.
class Scheduler {
public:
    static constexpr unsigned int kRepeatForever = UINT_MAX - 1;

    Scheduler();
    ~Scheduler();

    // Calls target->*selector(dt) every update; one entry per target.
    void scheduleUpdate(Ref* target, SEL_SCHEDULE selector, int priority, bool paused);
    void unscheduleUpdate(Ref* target);

    // Calls target->*selector(elapsed) every `interval` seconds (0: every update), first
    // after `delay` (when > 0) else after `interval`; runs 1 + repeat times
    // (kRepeatForever: until unscheduled). Scheduling an existing pair updates its interval.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay, bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
        schedule(selector, target, interval, kRepeatForever, 0.0f, paused);
    }
    // One run at the next update (after `delay` seconds when given).
    void scheduleOnce(SEL_SCHEDULE selector, Ref* target, float delay = 0.0f) {
        schedule(selector, target, 0.0f, 0, delay, false);
    }
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();
    bool isScheduled(SEL_SCHEDULE selector, Ref* target) const;

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    void update(float dt);

private:
    struct UpdateEntry {
        Ref* target;
        SEL_SCHEDULE selector;
        int priority;
        bool paused;
        bool removed;
    };
    struct TimerEntry {
        Ref* target;
        SEL_SCHEDULE selector;
        float interval;
        float delay;
        float elapsed;
        unsigned int runsLeft;  // kRepeatForever + 1 means forever
        bool useDelay;
        bool paused;
        bool removed;
    };

    void insertUpdate(const UpdateEntry& entry);
    void insertPendingUpdates();
    void runUpdates(float dt);
    void runTimers(float dt, std::size_t count);
    void fireTimer(TimerEntry& timer, float dt);
    void compact();

    std::vector<UpdateEntry> updates_;
    // Per-frame updates scheduled during an update: inserting them by priority at once would
    // shift the entries being walked.
    std::vector<UpdateEntry> pendingUpdates_;
    std::vector<TimerEntry> timers_;
    std::vector<Ref*> pausedTargets_;
    float timeScale_ = 1.0f;
    bool updating_ = false;
    bool needsCompact_ = false;
};

}  // namespace engine
