#pragma once

#include "engine/scene/Layer.h"

// The game under a widget: counts the touches the widget lets through.
struct GameLayer : engine::Layer {
    bool onTouchBegan(engine::Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};
