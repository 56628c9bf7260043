#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}

// The first layer on screen: the splash image covering the window. One scheduler run after it
// enters it announces "notification.status.splashHasLoaded", so the frame with the splash is
// drawn before the scripts start.
class SplashScene : public engine::Layer {
public:
    static constexpr const char* kImageFile = "androidSplash.png";

    static SplashScene* create();
    static engine::Scene* scene();

    bool init() override;
    void onEnter() override;
    void handleContinueLoad(float dt);

    // The uniform scale that makes an image cover the window (the overflow is cropped).
    static float coverScale(const engine::Size& window, const engine::Size& image);
};
