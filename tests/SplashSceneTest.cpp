// The splash layer: the image covers the window, centred, and a missing image leaves the layer
// empty without failing the start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "SplashScene.h"
#include "android_platform/LogCapture.h"
#include "engine/base/Array.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLView.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace {

TEST(SplashScaleTest, TheImageCoversTheWindowAndTheOverflowIsCropped) {
    struct Case {
        engine::Size window, image;
        float scale;
    };
    // The expected scale is the larger of the two ratios of window to image. For 1024x768 on
    // 1136x640 these are about 1.109 and 0.833, so the width decides. For 1280x720 they are 0.8875
    // and about 0.8889, so the height decides by a narrow margin.
    const Case cases[] = {
        // The window is relatively wider: the width decides, top and bottom are cropped.
        {{1136, 640}, {1024, 768}, 1136.0f / 1024},
        // The window is relatively taller: the height decides, left and right are cropped.
        {{1136, 640}, {1280, 720}, 640.0f / 720},
        {{1024, 768}, {1024, 768}, 1.0f},
        {{1024, 768}, {512, 384}, 2.0f},
        {{1024, 768}, {1136, 640}, 768.0f / 640},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(SplashScene::coverScale(c.window, c.image), c.scale)
            << c.image.width << "x" << c.image.height << " on " << c.window.width << "x" << c.window.height;
    }
}

// Gives each test its own temporary directory to serve as the resource root, so the image found is
// the one that test wrote, or none.
class SplashSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/splashscene-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        engine::GLView::getInstance()->setFrameSize(1136, 640);
    }
    void TearDown() override {
        engine::AutoreleasePool::shared().drain();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    void writeSplash(int width, int height) {
        // Four bytes for each pixel, all set to 200. The cast comes first so that the whole
        // product is computed as size_t; 1024x768 needs 3,145,728 bytes.
        engine::Image image(width, height,
                            std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 200));
        // The file is saved under the name the scene itself uses, and the root is then pointed at
        // its directory, so this must run before the layer is created.
        ASSERT_TRUE(image.saveToPng(dir_ + "/" + SplashScene::kImageFile));
        engine::FileUtils::getInstance()->setResourceRoot(dir_);
    }

    std::string dir_;
};

TEST_F(SplashSceneTest, TheSplashIsCentredAndScaledToCoverTheDesignWindow) {
    // The design size equals the frame size from SetUp. The centre checked below is therefore half
    // of each side: 568 and 320.
    engine::GLView::getInstance()->setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::NoBorder);
    engine::Director::getInstance()->setOpenGLView(engine::GLView::getInstance());
    for (const auto& [width, height, scale] :
         {std::tuple{1024, 768, 1136.0f / 1024}, std::tuple{1280, 720, 640.0f / 720}}) {
        writeSplash(width, height);
        engine::RefPtr<SplashScene> layer(SplashScene::create());
        ASSERT_TRUE(layer);
        ASSERT_EQ(layer->getChildrenCount(), 1u);
        // The cast yields null for a child of another type, and the check after it stops the test
        // before the pointer is used.
        auto* sprite = dynamic_cast<engine::Sprite*>(layer->getChildren()->objectAtIndex(0));
        ASSERT_NE(sprite, nullptr);
        EXPECT_FLOAT_EQ(sprite->getScale(), scale) << width << "x" << height;
        EXPECT_FLOAT_EQ(sprite->getPosition().x, 568);
        EXPECT_FLOAT_EQ(sprite->getPosition().y, 320);
        EXPECT_EQ(sprite->getZOrder(), 0);
        // The next image has the same file name.
        engine::TextureCache::getInstance()->removeAllTextures();
    }
}

TEST_F(SplashSceneTest, AMissingImageIsLoggedAndLeavesAnEmptyLayer) {
    // Nothing has been written to this new directory, so the lookup of the splash image has to
    // fail.
    engine::FileUtils::getInstance()->setResourceRoot(dir_);
    // The capture has to be in place before create, since the message is expected from that call.
    LogCapture log;
    engine::RefPtr<SplashScene> layer(SplashScene::create());
    ASSERT_TRUE(layer) << "an unloadable image is still a successful start";
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    EXPECT_EQ(log.countEndingWith(": Could not load splash image. image=androidSplash.png"), 1u);
}

}  // namespace
