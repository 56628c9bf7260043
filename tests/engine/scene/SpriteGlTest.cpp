/*
 * Draws sprites and colour layers in a small window and reads single pixels back to check
 * position, flipping, cropping, tint, order, batching and recovery from a new GL context. Each
 * test builds its nodes, adds them to the fixture's scene and renders a frame before reading.
 * Pixels are 32-bit values with red in the top byte, then green, blue and alpha.
 */
#include <gtest/gtest.h>

#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/GlTestContext.h"

namespace {

using enginetest::kBlack;
using enginetest::kBlue;
using enginetest::kGreen;
using enginetest::kRed;

using engine::Color3B;
using engine::Color4B;
using engine::Point;

class SpriteGlTest : public enginetest::GlTest {};

TEST_F(SpriteGlTest, SpriteIsDrawnCentredOnItsPosition) {
    engine::Sprite* sprite = engine::Sprite::create(writePng("red16.png", 16, 16, kRed));
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(Point(32, 32));
    scene_->addChild(sprite);
    frame();
    EXPECT_EQ(pixel(32, 32), kRed);
    // 16 pixels centred on 32 cover 24 to 39. The checks take the first and last pixel inside,
    // then 23 and 40 just outside.
    EXPECT_EQ(pixel(24, 24), kRed);
    EXPECT_EQ(pixel(39, 39), kRed);
    EXPECT_EQ(pixel(23, 32), kBlack);
    EXPECT_EQ(pixel(40, 32), kBlack);
}

TEST_F(SpriteGlTest, FlipAndTextureRectChooseWhatIsShown) {
    const std::string path = writeHalvesPng("halves.png", 16, 16);
    engine::Sprite* flipped = engine::Sprite::create(path);
    flipped->setFlipX(true);
    flipped->setPosition(Point(16, 32));
    // The image is red on the left and green on the right, so a rectangle starting at x = 8 holds
    // green only. Centred on 48 it covers 44 to 51, which leaves pixel 43 black.
    engine::Sprite* rightHalf = engine::Sprite::create(path, engine::Rect(8, 0, 8, 16));
    rightHalf->setPosition(Point(48, 32));
    scene_->addChild(flipped);
    scene_->addChild(rightHalf);
    frame();
    // The flipped sprite covers 8 to 23. Without the flip, pixel 10 would be red and pixel 21
    // green.
    EXPECT_EQ(pixel(10, 32), kGreen);
    EXPECT_EQ(pixel(21, 32), kRed);
    EXPECT_EQ(rightHalf->getContentSize(), engine::Size(8, 16));
    EXPECT_EQ(pixel(46, 32), kGreen);
    EXPECT_EQ(pixel(43, 32), kBlack);
}

TEST_F(SpriteGlTest, OpacityAndColourTintThePixels) {
    engine::Sprite* sprite = engine::Sprite::create(writePng("white16.png", 16, 16, 0xffffffff));
    sprite->setPosition(Point(32, 32));
    sprite->setColor(Color3B(0, 0, 255));
    sprite->setOpacity(128);
    scene_->addChild(sprite);
    frame();
    const std::uint32_t p = pixel(32, 32);
    // White times blue leaves no red, and opacity 128 over black gives a blue of 255 x 128 / 255 =
    // 128. The tolerance of 2 allows for rounding.
    EXPECT_EQ(p >> 24, 0u);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xff), 128, 2);
}

TEST_F(SpriteGlTest, ColourLayerFillsItsRectangleWithStraightAlpha) {
    engine::LayerColor* opaque = engine::LayerColor::create(Color4B(0, 0, 255, 255), 20, 20);
    engine::LayerColor* half = engine::LayerColor::create(Color4B(255, 0, 0, 128), 20, 20);
    // A layer is placed by its lower left corner, not its centre: this one covers 40 to 59 and the
    // opaque one 0 to 19, so (30, 30) lies between them.
    half->setPosition(Point(40, 40));
    scene_->addChild(opaque);
    scene_->addChild(half);
    frame();
    EXPECT_EQ(pixel(10, 10), kBlue);
    EXPECT_EQ(pixel(30, 30), kBlack);
    EXPECT_NEAR(static_cast<int>(pixel(50, 50) >> 24), 128, 2);
}

TEST_F(SpriteGlTest, ChildrenDrawInZOrderAndInvisibleOnesNotAtAll) {
    const std::string red = writePng("red16.png", 16, 16, kRed);
    const std::string green = writePng("green16.png", 16, 16, kGreen);
    engine::Sprite* front = engine::Sprite::create(red);
    engine::Sprite* back = engine::Sprite::create(green);
    front->setPosition(Point(32, 32));
    back->setPosition(Point(32, 32));
    // The front sprite is added first, so drawing in the order of adding would leave green on top.
    // Only the z values 1 and -1 put red there.
    scene_->addChild(front, 1);
    scene_->addChild(back, -1);
    frame();
    EXPECT_EQ(pixel(32, 32), kRed);
    front->setVisible(false);
    frame();
    EXPECT_EQ(pixel(32, 32), kGreen);
}

TEST_F(SpriteGlTest, SameTextureSpritesShareOneDrawCall) {
    const std::string red = writePng("red16.png", 16, 16, kRed);
    for (int i = 0; i < 10; ++i) scene_->addChild(engine::Sprite::create(red));
    frame();
    EXPECT_EQ(engine::Renderer::getInstance()->getLastFrameStats().drawCalls, 1u);
    // Ten sprites of two triangles with three vertices each make 60.
    EXPECT_EQ(engine::Renderer::getInstance()->getLastFrameStats().vertices, 60u);
}

TEST_F(SpriteGlTest, TexturesComeBackAfterTheContextIsRecreated) {
    engine::Sprite* sprite = engine::Sprite::create(writePng("red16.png", 16, 16, kRed));
    sprite->setPosition(Point(32, 32));
    scene_->addChild(sprite);
    frame();
    // The texture must have been uploaded once, or the rest would only test a first upload.
    ASSERT_TRUE(sprite->getTexture()->isUploaded());
    // A new context holds none of the old GL objects, so the renderer's state, the textures and
    // the shader programs must all be made again before the next frame draws.
    engine::Renderer::getInstance()->onContextRecreated();
    engine::TextureCache::getInstance()->reloadAllTextures();
    engine::GLProgram::reloadAll();
    frame();
    EXPECT_EQ(pixel(32, 32), kRed);
}

}  // namespace
