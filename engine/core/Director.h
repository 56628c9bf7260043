#pragma once

#include <functional>

#include "engine/core/HandOffQueue.h"
#include "engine/core/Scheduler.h"

namespace engine {

// Drives the engine thread's frame: hand-offs, scheduler, drawing, autorelease pool.
class Director {
public:
    using DrawStep = std::function<void()>;

    static Director* getInstance();

    // One frame. The time step comes from the engine clock (capped, so a long stall does not
    // flood the timers); while paused, hand-offs and the scheduler wait and only drawing runs.
    void mainLoop();
    // One frame with an explicit time step, for hosts and tests that step time themselves.
    void mainLoop(float dt);

    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }

    Scheduler* getScheduler() { return &scheduler_; }
    HandOffQueue* getHandOffQueue() { return &handOff_; }
    unsigned long getTotalFrames() const { return totalFrames_; }
    float getDeltaTime() const { return deltaTime_; }

    // The renderer installs its drawing here; without one a frame draws nothing.
    void setDrawStep(DrawStep step) { drawStep_ = std::move(step); }
    // Caches (textures, fonts) register their purge here.
    void setPurgeStep(std::function<void()> step) { purgeStep_ = std::move(step); }
    void purgeCachedData();

private:
    Director() = default;
    float nextDeltaTime();

    Scheduler scheduler_;
    HandOffQueue handOff_;
    DrawStep drawStep_;
    std::function<void()> purgeStep_;
    double animationInterval_ = 1.0 / 60.0;
    double lastFrameTime_ = -1.0;
    float deltaTime_ = 0.0f;
    unsigned long totalFrames_ = 0;
    bool paused_ = false;
    bool animating_ = true;
};

}  // namespace engine
