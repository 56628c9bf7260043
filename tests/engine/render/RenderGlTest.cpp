/*
 * Draws small scenes into a GL context and compares single pixels with expected colours. Most
 * tests add nodes to the fixture's scene, run a frame and read the framebuffer; others read an
 * image taken from a render texture or a saved PNG. Framebuffer coordinates count rows from the
 * bottom while images count them from the top, so a row y in one is height - 1 - y in the other.
 * Colours are packed with red in the highest byte and alpha in the lowest. Sample points are kept
 * away from shape edges, so rasterisation at a border does not decide a result.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/GlTestContext.h"

namespace {

using enginetest::kBlack;
using enginetest::kBlue;
using enginetest::kGreen;
using enginetest::kRed;

using engine::Color4B;
using engine::Color4F;
using engine::Point;

class RenderGlTest : public enginetest::GlTest {};

TEST_F(RenderGlTest, RenderTextureKeepsWhatWasDrawnIntoItAndItsSpriteShowsIt) {
    engine::RenderTexture* target = engine::RenderTexture::create(32, 32);
    ASSERT_NE(target, nullptr);
    engine::LayerColor* square = engine::LayerColor::create(Color4B(0, 255, 0, 255), 8, 8);
    square->setPosition(Point(4, 20));  // near the top left of the texture
    target->beginWithClear(0, 0, 1, 1);
    square->visit();
    target->end();

    const engine::Image image = target->newImage();
    ASSERT_TRUE(image.isValid());
    // The square covers x 4 to 12 and y 20 to 28 from the bottom. The point (6, 22) lies inside
    // it, and its image row is 32 - 1 - 22 = 9. An image stored upside down would show blue there.
    EXPECT_EQ(image.pixelAt(6, 32 - 1 - 22), kGreen) << "rows top to bottom";
    EXPECT_EQ(image.pixelAt(20, 20), kBlue);

    // On screen, the render texture draws its sprite centred on the node's position.
    target->setPosition(Point(32, 32));
    scene_->addChild(target);
    frame();
    EXPECT_EQ(pixel(16 + 6, 16 + 22), kGreen);
    EXPECT_EQ(pixel(16 + 20, 16 + 10), kBlue);
    EXPECT_EQ(pixel(10, 10), kBlack);

    const std::string path = ::testing::TempDir() + "render_texture.png";
    ASSERT_TRUE(target->saveToFile(path));
    engine::Image saved;
    ASSERT_TRUE(saved.initWithFile(path));
    EXPECT_EQ(saved.pixelAt(6, 32 - 1 - 22), kGreen);
}

TEST_F(RenderGlTest, RenderTextureDrawsAgainAfterTheContextIsRecreated) {
    // No scene owns this target, so the RefPtr keeps it alive for the whole test.
    engine::RefPtr<engine::RenderTexture> target(engine::RenderTexture::create(16, 16));
    target->clear(1, 0, 0, 1);
    // Plays through the recovery from a lost context: renderer state, then textures, then shader
    // programs. The clear before it is red and the one after it is green, so a green pixel can
    // come only from drawing done after the recovery.
    engine::Renderer::getInstance()->onContextRecreated();
    engine::TextureCache::getInstance()->reloadAllTextures();
    engine::GLProgram::reloadAll();
    target->clear(0, 1, 0, 1);
    const engine::Image image = target->newImage();
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.pixelAt(8, 8), kGreen);
}

TEST_F(RenderGlTest, DrawNodeFillsDotsSegmentsAndPolygons) {
    engine::DrawNode* shapes = engine::DrawNode::create();
    // The dot reaches from y 5 to y 15, so the sample at y 17 is just outside it.
    shapes->drawDot(Point(10, 10), 5, Color4F(1, 0, 0, 1));
    // The line runs along y = 50. The sample at (35, 50) is on it, and the one at (35, 56) is 6
    // away, beyond the 3 given here.
    shapes->drawSegment(Point(20, 50), Point(50, 50), 3, Color4F(0, 1, 0, 1));
    const Point square[] = {Point(40, 10), Point(56, 10), Point(56, 26), Point(40, 26)};
    // A border width of 0 with a default colour leaves the fill alone to be checked. The square's
    // centre is (48, 18), and (30, 18) falls in the gap between the dot and the square.
    shapes->drawPolygon(square, 4, Color4F(0, 0, 1, 1), 0, Color4F());
    scene_->addChild(shapes);
    frame();
    EXPECT_EQ(pixel(10, 10), kRed);
    EXPECT_EQ(pixel(10, 17), kBlack) << "outside the dot's radius";
    EXPECT_EQ(pixel(35, 50), kGreen);
    EXPECT_EQ(pixel(35, 56), kBlack);
    EXPECT_EQ(pixel(48, 18), kBlue);
    EXPECT_EQ(pixel(30, 18), kBlack);
}

TEST_F(RenderGlTest, ProgressBarShowsItsPercentageOfTheSprite) {
    engine::Sprite* bar = engine::Sprite::create(writePng("red32.png", 32, 32, kRed));
    engine::ProgressTimer* progress = engine::ProgressTimer::create(bar);
    progress->setType(engine::ProgressTimer::Type::Bar);
    // The midpoint on the left edge makes the bar grow from there, and the change rate of (1, 0)
    // lets the percentage cut the width while the height stays full.
    progress->setMidpoint(Point(0, 0.5f));
    progress->setBarChangeRate(Point(1, 0));
    // The sprite spans x 16 to 48, so 25 % shows 32 / 4 = 8 pixels, x 16 to 24. The sample at 18
    // is shown and the one at 26 is hidden.
    progress->setPercentage(25);
    progress->setPosition(Point(32, 32));
    scene_->addChild(progress);
    frame();
    EXPECT_EQ(pixel(18, 32), kRed);
    EXPECT_EQ(pixel(26, 32), kBlack) << "the right three quarters are hidden";
    // A percentage above 100 is clamped, so the getter returns 100 and the next frame shows the
    // bar up to its right end, near x 48.
    progress->setPercentage(150);
    EXPECT_FLOAT_EQ(progress->getPercentage(), 100.0f);
    frame();
    EXPECT_EQ(pixel(46, 32), kRed);
}

TEST_F(RenderGlTest, TheNotificationNodeIsDrawnOverTheRunningScene) {
    scene_->addChild(engine::LayerColor::create(Color4B(255, 0, 0, 255), 64, 64));
    engine::LayerColor* banner = engine::LayerColor::create(Color4B(0, 0, 255, 255), 64, 10);
    // The banner is not a child of the scene. It covers the lowest 10 rows, so row 5 shows it
    // while row 30 still shows the red scene.
    engine::Director::getInstance()->setNotificationNode(banner);
    frame();
    EXPECT_EQ(pixel(5, 5), kBlue);
    EXPECT_EQ(pixel(5, 30), kRed);
}

TEST_F(RenderGlTest, AScreenshotIsThePngOfTheDrawnFrame) {
    scene_->addChild(engine::LayerColor::create(Color4B(0, 255, 0, 255), 32, 64));
    frame();
    const std::string path = ::testing::TempDir() + "screenshot.png";
    // Removes any file left by an earlier run, so that loading it below proves this call wrote it.
    std::remove(path.c_str());
    ASSERT_TRUE(engine::Director::getInstance()->saveScreenshot(path));
    engine::Image shot;
    ASSERT_TRUE(shot.initWithFile(path));
    EXPECT_EQ(shot.getWidth(), kWidth);
    EXPECT_EQ(shot.getHeight(), kHeight);
    EXPECT_EQ(shot.pixelAt(10, 10), kGreen);
    EXPECT_EQ(shot.pixelAt(50, 10), kBlack);
}

// Straight-alpha blending leaves the framebuffer's alpha below 1 where translucent pieces lie;
// the saved frame is opaque and keeps the colours the screen shows.
TEST_F(RenderGlTest, AScreenshotOfTranslucentPiecesIsOpaqueWithTheColoursAsDrawn) {
    scene_->addChild(engine::LayerColor::create(Color4B(255, 0, 0, 255), kWidth, kHeight));
    // An alpha of 102 is 40 %: the red below falls to 255 x 0.6 = 153 and the blue adds 255 x 0.4
    // = 102.
    scene_->addChild(engine::LayerColor::create(Color4B(0, 0, 255, 102), kWidth / 2, kHeight));  // left half
    engine::Sprite* sprite = engine::Sprite::create(writePng("green32.png", 32, 32, kGreen));
    sprite->setBlendFunc(engine::BlendFunc::straightAlpha());
    // Keeps the opacity out of the sprite's colour, because the straight-alpha blend already
    // multiplies by it. Applied twice, the green would come to about 255 x 0.6 x 0.6 = 92 instead
    // of 153.
    sprite->setOpacityModifyRGB(false);
    sprite->setOpacity(153);
    sprite->setPosition(Point(48, 32));  // the right half
    scene_->addChild(sprite);
    frame();
    const struct {
        int x, y;
        int red, green, blue;  // red under 40 % blue; red under 60 % green
    } drawn[] = {{16, 32, 153, 0, 102}, {48, 32, 102, 153, 0}};
    // Makes sure the case is a real one: if the framebuffer were opaque here, the opacity check on
    // the file would prove nothing. With the same factors used for alpha, 40 % over opaque gives
    // 0.4 x 0.4 + 0.6 = 0.76.
    for (const auto& d : drawn) {
        ASSERT_LT(pixel(d.x, d.y) & 0xFF, 0xFFu) << "the framebuffer's alpha shows the blend";
    }

    const std::string path = ::testing::TempDir() + "translucent.png";
    std::remove(path.c_str());
    ASSERT_TRUE(engine::Director::getInstance()->saveScreenshot(path));
    engine::Image shot;
    ASSERT_TRUE(shot.initWithFile(path));
    const engine::Image screen = engine::Renderer::getInstance()->readPixels(0, 0, kWidth, kHeight);
    ASSERT_EQ(shot.getWidth(), screen.getWidth());
    ASSERT_EQ(shot.getHeight(), screen.getHeight());
    int translucent = 0;
    int colourChanged = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if ((shot.pixelAt(x, y) & 0xFF) != 0xFF) ++translucent;
            // Setting the alpha byte on both sides leaves just the three colour channels to
            // compare, as alpha is meant to differ between file and framebuffer.
            if ((shot.pixelAt(x, y) | 0xFF) != (screen.pixelAt(x, y) | 0xFF)) ++colourChanged;
        }
    }
    EXPECT_EQ(translucent, 0);
    EXPECT_EQ(colourChanged, 0);
    for (const auto& d : drawn) {
        // The table's y counts from the bottom, so row 32 becomes image row 64 - 1 - 32 = 31. The
        // tolerance of 1 allows for rounding in the blend.
        const std::uint32_t p = shot.pixelAt(d.x, kHeight - 1 - d.y);
        EXPECT_NEAR(static_cast<int>(p >> 24), d.red, 1) << d.x;
        EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), d.green, 1) << d.x;
        EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), d.blue, 1) << d.x;
    }
}

TEST_F(RenderGlTest, NoBorderDesignCoversTheFrameAndCropsTheOverflow) {
    // A 32 x 16 design on the 64 x 64 frame: scale 4, so 128 x 64 pixels centred; the design's
    // middle half of the width is on screen.
    engine::GLView* view = engine::GLView::getInstance();
    view->setDesignResolutionSize(32, 16, engine::ResolutionPolicy::NoBorder);
    EXPECT_FLOAT_EQ(view->getScaleX(), 4.0f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 4.0f);
    EXPECT_EQ(engine::Director::getInstance()->getVisibleSize(), engine::Size(16, 16));
    // The overflow is 128 - 64 = 64 pixels, 32 on each side, and 32 / 4 = 8 design points are cut
    // off at the left.
    EXPECT_EQ(engine::Director::getInstance()->getVisibleOrigin(), Point(8, 0));
    scene_->addChild(engine::LayerColor::create(Color4B(0, 0, 255, 255), 16, 16));  // left half of the design
    frame();
    // Pixel 10 shows design x 8 + 10 / 4 = 10.5, inside the 16-wide layer. Pixel 40 shows 8 + 40 /
    // 4 = 18, past its right edge.
    EXPECT_EQ(pixel(10, 32), kBlue);
    EXPECT_EQ(pixel(40, 32), kBlack);
    // The view is a singleton that outlives this test, so the design goes back to one point per
    // pixel.
    view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::ExactFit);
}

}  // namespace
