#include "engine/core/Director.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Clock.h"

namespace engine {

namespace {
constexpr float kMaxDeltaTime = 0.2f;
}

Director* Director::getInstance() {
    static Director* director = new Director();
    return director;
}

float Director::nextDeltaTime() {
    const double now = Clock::now();
    float dt = lastFrameTime_ < 0.0 ? 0.0f : static_cast<float>(now - lastFrameTime_);
    lastFrameTime_ = now;
    if (dt < 0.0f) dt = 0.0f;
    return dt > kMaxDeltaTime ? kMaxDeltaTime : dt;
}

void Director::mainLoop() {
    mainLoop(nextDeltaTime());
}

void Director::mainLoop(float dt) {
    deltaTime_ = dt;
    if (!paused_) {
        handOff_.drain(dt);
        scheduler_.update(dt);
    }
    if (animating_ && drawStep_) drawStep_();
    ++totalFrames_;
    AutoreleasePool::shared().drain();
}

void Director::pause() {
    paused_ = true;
}

void Director::resume() {
    if (!paused_) return;
    paused_ = false;
    // The pause must not show up as one long time step.
    lastFrameTime_ = Clock::now();
}

void Director::stopAnimation() {
    animating_ = false;
}

void Director::startAnimation() {
    animating_ = true;
    lastFrameTime_ = Clock::now();
}

void Director::purgeCachedData() {
    if (purgeStep_) purgeStep_();
}

}  // namespace engine
