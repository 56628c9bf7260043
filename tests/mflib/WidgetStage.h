#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/GLView.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"

// A running scene on a 480 x 320 window without GL, a stepped clock, and one finger fed
// through the engine's touch dispatcher as the platform would (frame pixels, y down). Puts the
// view, the scene and the dispatcher back as it found them.
class WidgetStage : public ::testing::Test {
protected:
    static constexpr float kWidth = 480;
    static constexpr float kHeight = 320;
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        engine::GLView* view = engine::GLView::getInstance();
        savedFrame_ = view->getFrameSize();
        savedDesign_ = view->getDesignResolutionSize();
        savedPolicy_ = view->getResolutionPolicy();
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::ExactFit);
        engine::Director::getInstance()->setOpenGLView(view);
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->replaceScene(scene_.get());
        step();
    }

    void TearDown() override {
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        step();
        scene_.reset();
        engine::TouchDispatcher::getInstance()->removeAllDelegates();
        engine::AutoreleasePool::shared().drain();
        engine::GLView* view = engine::GLView::getInstance();
        view->setFrameSize(savedFrame_.width, savedFrame_.height);
        if (savedDesign_.width > 0 && savedDesign_.height > 0) {
            view->setDesignResolutionSize(savedDesign_.width, savedDesign_.height, savedPolicy_);
        }
    }

    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(kFrame);
    }

    // Finger `id` at (x, y) in scene points (y up).
    static void touch(void (engine::TouchDispatcher::*phase)(int, const int[], const float[], const float[]), float x,
                      float y, int id = 0) {
        const int ids[] = {id};
        const float xs[] = {x}, ys[] = {kHeight - y};
        (engine::TouchDispatcher::getInstance()->*phase)(1, ids, xs, ys);
    }
    static void press(float x, float y) { touch(&engine::TouchDispatcher::handleTouchesBegin, x, y); }
    static void moveTo(float x, float y) { touch(&engine::TouchDispatcher::handleTouchesMove, x, y); }
    static void lift(float x, float y) { touch(&engine::TouchDispatcher::handleTouchesEnd, x, y); }
    static void cancel(float x, float y) { touch(&engine::TouchDispatcher::handleTouchesCancel, x, y); }
    // A finger dragged from one point to another in steps of at most `stride` points.
    static void drag(float x0, float y0, float x1, float y1, float stride = 5) {
        press(x0, y0);
        const float dx = x1 - x0, dy = y1 - y0;
        const float length = std::max(std::abs(dx), std::abs(dy));
        const int steps = std::max(1, static_cast<int>(std::ceil(length / stride)));
        for (int i = 1; i <= steps; ++i) moveTo(x0 + dx * i / steps, y0 + dy * i / steps);
    }

    // A w x h PNG whose pixels come from `colour(x, y)` (0xRRGGBBAA), in the test's directory.
    template <typename Colour>
    static std::string writePng(const std::string& name, int w, int h, Colour colour) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t c = colour(x, y);
                std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
                p[0] = c >> 24;
                p[1] = (c >> 16) & 0xff;
                p[2] = (c >> 8) & 0xff;
                p[3] = c & 0xff;
            }
        }
        const std::string path = testing::TempDir() + name;
        engine::Image(w, h, std::move(pixels)).saveToPng(path);
        return path;
    }

    engine::RefPtr<engine::Scene> scene_;

private:
    engine::Size savedFrame_, savedDesign_;
    engine::ResolutionPolicy savedPolicy_ = engine::ResolutionPolicy::ExactFit;
};
