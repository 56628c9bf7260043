/*
 * Runs the engine frame by frame and keeps what outlives a frame: the scenes, the view and the
 * time of the last step. A frame runs posted work, actions and timers, then makes a pending scene
 * switch, draws and empties the autorelease pool. Scene requests only fill nextScene_, so a scene
 * asked for by a timer is entered and drawn in the same frame, after the updates have returned.
 * Pausing holds back the updates alone, stopping the animation the drawing alone.
 */
#include "engine/core/Director.h"

#include <chrono>

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/GLView.h"
#include "engine/render/Image.h"
#include "engine/render/Mat4.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/PerformanceOverlay.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
// In seconds: after a stall of 3 s the next step is 0.2 s, and the other 2.8 s are dropped, not
// made up later.
constexpr float kMaxDeltaTime = 0.2f;
}

Director* Director::getInstance() {
    static Director* director = new Director();
    return director;
}

// Adopts the reference a new object starts with; the converting constructor would retain a second
// one that nothing releases.
Director::Director() : actionManager_(RefPtr<ActionManager>::adopt(new ActionManager())) {}

float Director::nextDeltaTime() {
    const double now = Clock::now();
    // A negative lastFrameTime_ means no frame has been timed yet, so the first step is 0.
    float dt = lastFrameTime_ < 0.0 ? 0.0f : static_cast<float>(now - lastFrameTime_);
    lastFrameTime_ = now;
    if (dt < 0.0f) dt = 0.0f;
    return dt > kMaxDeltaTime ? kMaxDeltaTime : dt;
}

void Director::mainLoop() {
    mainLoop(nextDeltaTime());
}

void Director::mainLoop(float dt) {
    const auto workStarted = std::chrono::steady_clock::now();
    deltaTime_ = dt;
    // Tested once per frame: a hand-off that pauses still lets this frame's actions and timers
    // run.
    if (!paused_) {
        handOff_.drain(dt);
        // Actions first, as the system's own update, then the timers and per-frame updates.
        actionManager_->update(dt * scheduler_.getTimeScale());
        // Gets the unscaled step: with dt 0.1 and a time scale of 0.5, the actions above advanced
        // by 0.05.
        scheduler_.update(dt);
    }
    // Outside the pause test, so scenes change while paused too.
    if (nextScene_) switchToNextScene();
    if (animating_) {
        if (drawStep_) {
            drawStep_();
        } else {
            drawScene();
        }
    }
    ++totalFrames_;
    AutoreleasePool::shared().drain();
    const std::chrono::duration<double> work = std::chrono::steady_clock::now() - workStarted;
    PerformanceOverlay::getInstance()->recordFrameWork(work.count(), Clock::now());
}

void Director::pause() {
    paused_ = true;
}

void Director::resume() {
    // Without this return, resuming a running director would drop the time since its last frame.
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

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (runningScene_ || nextScene_) log(LogSeverity::Warning, "runWithScene: a scene already runs; replacing it");
    nextScene_ = scene;
}

void Director::replaceScene(Scene* scene) {
    if (scene) nextScene_ = scene;
}

void Director::switchToNextScene() {
    // Keeps the old scene alive through its exit calls. Both members are updated before those
    // calls, so a scene requested from one of them stays pending for the next frame.
    RefPtr<Scene> leaving = runningScene_;
    runningScene_ = std::move(nextScene_);
    nextScene_.reset();
    if (leaving && leaving.get() != runningScene_.get()) {
        leaving->onExitTransitionDidStart();
        leaving->onExit();
        leaving->cleanup();
    }
    if (runningScene_ && runningScene_.get() != leaving.get()) {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
}

void Director::setNotificationNode(Node* node) {
    notificationNode_ = node;
}

void Director::setOpenGLView(GLView* view) {
    // A plain pointer, not retained: the view must outlive its use here.
    view_ = view;
    setGLDefaultValues();
}

Size Director::getWinSize() const {
    return view_ ? view_->getDesignResolutionSize() : Size();
}

Size Director::getWinSizeInPixels() const {
    return view_ ? view_->getFrameSize() : Size();
}

Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : Size();
}

Point Director::getVisibleOrigin() const {
    return view_ ? view_->getVisibleOrigin() : Point();
}

// A height of 640 gives about 554.3.
float Director::getZEye() const {
    // 1 / (2 tan 30°), so the window's height fills the field of view at that distance.
    return getWinSize().height * 0.8660254f;
}

Point Director::convertToGL(const Point& viewPoint) const {
    return Point(viewPoint.x, getWinSize().height - viewPoint.y);
}

Point Director::convertToUI(const Point& glPoint) const {
    // The flip is its own inverse: at height 640, y 100 becomes 540 and 540 becomes 100 again.
    return Point(glPoint.x, getWinSize().height - glPoint.y);
}

void Director::applyView() {
    Renderer* renderer = Renderer::getInstance();
    if (view_) {
        const Rect& port = view_->getViewPortRect();
        renderer->setViewport(static_cast<int>(port.origin.x), static_cast<int>(port.origin.y),
                              static_cast<int>(port.size.width), static_cast<int>(port.size.height));
        const Size design = view_->getDesignResolutionSize();
        renderer->setProjection(Mat4::orthographic(0, design.width, 0, design.height, -1024, 1024));
    }
}

void Director::setGLDefaultValues() {
    applyView();
    GLStateCache::invalidate();
}

void Director::drawScene() {
    Renderer* renderer = Renderer::getInstance();
    // The view may have changed size since the last frame.
    applyView();
    renderer->beginFrame();
    if (runningScene_) runningScene_->visit();
    if (notificationNode_) notificationNode_->visit();
    // Comes after the notification node, so it is drawn over that as well.
    PerformanceOverlay::getInstance()->drawOverScene(deltaTime_, totalFrames_);
    renderer->endFrame();
}

bool Director::saveScreenshot(const std::string& path) {
    Renderer* renderer = Renderer::getInstance();
    if (!renderer->isGlEnabled() || !view_) return false;
    const Size frame = view_->getFrameSize();
    Image image = renderer->readPixels(0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height));
    // Straight-alpha blending scales the framebuffer's alpha too (a * a + (1 - a)), so a frame
    // with translucent layers reads back partly transparent although the screen shows it opaque.
    image.makeOpaque();
    return image.saveToPng(path);
}

void Director::purgeCachedData() {
    TextureCache::getInstance()->removeUnusedTextures();
    // Empty until setPurgeStep fills it, and calling an empty std::function throws.
    if (purgeStep_) purgeStep_();
}

}  // namespace engine
