#include "SplashScene.h"

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "mflib/MFLog.h"
#include "mflib/MFNotificationCenter.h"

SplashScene* SplashScene::create() {
    auto* layer = new SplashScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

engine::Scene* SplashScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (SplashScene* layer = create()) scene->addChild(layer);
    return scene;
}

// Takes the larger of the two side ratios: a 1920x1080 window and a 1024x768 image give 1920/1024
// = 1.875, so the image becomes 1920x1440 and loses height. Sizes that would divide by zero give
// 1.
float SplashScene::coverScale(const engine::Size& window, const engine::Size& image) {
    if (image.width <= 0 || image.height <= 0 || window.height <= 0) return 1.0f;
    if (window.width / window.height > image.width / image.height) return window.width / image.width;
    return window.height / image.height;
}

bool SplashScene::init() {
    if (!engine::Layer::init()) return false;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    engine::Sprite* splash = engine::Sprite::create(kImageFile);
    if (!splash) {
        MFLog(kLogInfo, __FILE__, __LINE__, "Could not load splash image. image=%s", kImageFile);
        return true;
    }
    splash->setPosition(engine::Point(window.width / 2, window.height / 2));
    splash->setScale(coverScale(window, splash->getTextureRect().size));
    addChild(splash, 0);
    return true;
}

void SplashScene::onEnter() {
    engine::Layer::onEnter();
    scheduleOnce(schedule_selector(SplashScene::handleContinueLoad), 0.0f);
}

void SplashScene::handleContinueLoad(float) {
    MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.status.splashHasLoaded");
}
