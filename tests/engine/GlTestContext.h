#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLView.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace enginetest {

// Pixels as read back, 0xRRGGBBAA.
constexpr std::uint32_t kBlack = 0x000000ff;
constexpr std::uint32_t kRed = 0xff0000ff;
constexpr std::uint32_t kGreen = 0x00ff00ff;
constexpr std::uint32_t kBlue = 0x0000ffff;
constexpr std::uint32_t kYellow = 0xffff00ff;

// One headless context for the whole test program, and a director drawing a small frame
// into it with the design resolution equal to the frame.
class GlTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

    // Kept to the end of the process: tearing the context down at exit unloads the GL driver,
    // whose own allocations would then be reported as leaks of an unknown module.
    static engine::GLContext* context() {
        static engine::GLContext* shared = [] {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
            // The leak checker stops every thread at exit, and the GL driver's worker threads
            // sometimes crash its tracer; the race checker cannot follow the driver's own
            // locking, which it was not built with. One rendering thread draws the same pixels.
            setenv("LP_NUM_THREADS", "0", 0);
#endif
            engine::GLContext::Options options;
            options.width = kWidth;
            options.height = kHeight;
            return engine::GLContext::create(options).release();
        }();
        return shared;
    }

    void SetUp() override {
        ASSERT_NE(context(), nullptr) << "no headless EGL context";
        ASSERT_TRUE(context()->makeCurrent());
        engine::GLView* view = engine::GLView::getInstance();
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::ExactFit);
        engine::Director::getInstance()->setOpenGLView(view);
        engine::Renderer::getInstance()->setClearColor(engine::Color4F(0, 0, 0, 1));
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->replaceScene(scene_.get());
        frame();
    }

    void TearDown() override {
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        engine::Director::getInstance()->setNotificationNode(nullptr);
        frame();
        engine::TouchDispatcher::getInstance()->removeAllDelegates();
    }

    static void frame(float dt = 1.0f / 60.0f) {
        engine::Director::getInstance()->mainLoop(dt);
    }

    // RGBA of a pixel of the last frame, (0, 0) being the bottom-left as scenes count.
    static std::uint32_t pixel(int x, int y) {
        const engine::Image image = engine::Renderer::getInstance()->readPixels(x, y, 1, 1);
        return image.pixelAt(0, 0);
    }

    // A w x h PNG of one colour in the temporary directory; returns its path.
    static std::string writePng(const std::string& name, int w, int h, std::uint32_t rgba) {
        std::vector<std::uint8_t> data(static_cast<std::size_t>(w) * h * 4);
        for (std::size_t i = 0; i < data.size(); i += 4) {
            data[i] = static_cast<std::uint8_t>(rgba >> 24);
            data[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
            data[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
            data[i + 3] = static_cast<std::uint8_t>(rgba);
        }
        const std::string path = ::testing::TempDir() + name;
        EXPECT_TRUE(engine::Image(w, h, std::move(data)).saveToPng(path));
        return path;
    }

    // A w x h PNG whose left half is red and right half green, so flips and texture
    // rectangles show; returns its path.
    static std::string writeHalvesPng(const std::string& name, int w, int h) {
        std::vector<std::uint8_t> data(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &data[(static_cast<std::size_t>(y) * w + x) * 4];
                p[0] = x < w / 2 ? 255 : 0;
                p[1] = x < w / 2 ? 0 : 255;
                p[3] = 255;
            }
        }
        const std::string path = ::testing::TempDir() + name;
        EXPECT_TRUE(engine::Image(w, h, std::move(data)).saveToPng(path));
        return path;
    }

    engine::RefPtr<engine::Scene> scene_;
};

}  // namespace enginetest
