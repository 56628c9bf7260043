/*
 * Builds an autoreleased root node whose content size is taken from the director's window size
 * during init(), so that size has to be set before a scene is created.
 */
#include "engine/scene/Scene.h"

#include <cstdio>

#include "engine/core/Director.h"

namespace engine {

Scene* Scene::create() {
    auto* scene = new Scene();
    scene->init();
    return static_cast<Scene*>(scene->autorelease());
}

bool Scene::init() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Point(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Scene::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<Scene | Tag = %d>", tag_);
    return text;
}

}  // namespace engine
