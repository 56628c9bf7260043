#pragma once

#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/core/HandOffQueue.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Geometry.h"

namespace engine {

class ActionManager;
class GLView;
class Node;
class Scene;

// Drives the engine thread's frame: hand-offs, scheduler and actions, the switch to a
// replacing scene, drawing (the running scene, then the notification node), autorelease pool.
class Director {
public:
    using DrawStep = std::function<void()>;

    static Director* getInstance();

    // One frame. The time step comes from the engine clock (capped, so a long stall does not
    // flood the timers); while paused, hand-offs, timers and actions wait and only drawing runs.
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
    ActionManager* getActionManager() { return actionManager_.get(); }
    HandOffQueue* getHandOffQueue() { return &handOff_; }
    unsigned long getTotalFrames() const { return totalFrames_; }
    float getDeltaTime() const { return deltaTime_; }

    // Scenes. The first scene, and a replacing one, take over at the next frame: the old one
    // exits and is cleaned up, the new one enters, then the frame is drawn.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_.get(); }
    // Drawn after the running scene in every frame, over everything. It is not entered: a
    // notification node drives its own timers and actions.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return notificationNode_.get(); }

    // The drawing view; null until the platform gives one.
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }
    // The design resolution in points (the frame size without a design resolution).
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Point getVisibleOrigin() const;
    // How far from the window's centre an eye sees the window's height under a 60 degree
    // field of view: the eye distance for perspective drawing (Mat4::perspectiveFromEye).
    float getZEye() const;
    // View coordinates (points, origin top-left, y down) to the scene's (origin bottom-left).
    Point convertToGL(const Point& viewPoint) const;
    Point convertToUI(const Point& glPoint) const;

    // The default draw step: clears the frame, draws the running scene and the notification
    // node. A host or test may install another step in its place.
    void drawScene();
    void setDrawStep(DrawStep step) { drawStep_ = std::move(step); }
    // GL defaults of a fresh context: viewport and projection of the view, blending.
    void setGLDefaultValues();
    // Writes the last drawn frame (the viewport) as an opaque PNG, as the screen shows it; false
    // without a context.
    bool saveScreenshot(const std::string& path);

    // Caches (textures, fonts) register their purge here; unused textures go as well.
    void setPurgeStep(std::function<void()> step) { purgeStep_ = std::move(step); }
    void purgeCachedData();

private:
    Director();
    float nextDeltaTime();
    void switchToNextScene();
    void applyView();

    Scheduler scheduler_;
    RefPtr<ActionManager> actionManager_;
    HandOffQueue handOff_;
    DrawStep drawStep_;
    std::function<void()> purgeStep_;
    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    RefPtr<Node> notificationNode_;
    GLView* view_ = nullptr;
    double animationInterval_ = 1.0 / 60.0;
    double lastFrameTime_ = -1.0;
    float deltaTime_ = 0.0f;
    unsigned long totalFrames_ = 0;
    bool paused_ = false;
    bool animating_ = true;
};

}  // namespace engine
