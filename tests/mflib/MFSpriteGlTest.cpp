/*
 * Draws sprites into a GL frame and reads the pixels back, to check MFSprite against the plain
 * engine sprite and to check its optional second drawing pass. With the pass off, the two must
 * match pixel for pixel; with it on, the blended colour must match sums worked out by hand. The
 * sprite's own blend function and vertex colours must come out of each frame unchanged.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "mflib/MFSprite.h"
#include "tests/engine/GlTestContext.h"

namespace {

using engine::Color4B;
using engine::Point;

// Each colour channel is 0x40, low enough that adding it to itself gives 0x80 without clamping, so
// an additive pass shows up exactly.
constexpr std::uint32_t kDimGrey = 0x404040ff;

class MFSpriteGlTest : public enginetest::GlTest {
protected:
    // The whole frame, to compare two drawings pixel for pixel.
    static engine::Image frameImage() { return engine::Renderer::getInstance()->readPixels(0, 0, kWidth, kHeight); }

    MFSprite* addGreySprite() {
        MFSprite* sprite = MFSprite::spriteWithFile(writePng("mfsprite_grey.png", 16, 16, kDimGrey).c_str());
        EXPECT_NE(sprite, nullptr);
        sprite->setPosition(Point(32, 32));
        scene_->addChild(sprite);
        return sprite;
    }
};

TEST_F(MFSpriteGlTest, WithoutTheSecondPassItDrawsExactlyAsTheEngineSprite) {
    engine::Sprite* plain = engine::Sprite::create(writePng("mfsprite_grey.png", 16, 16, kDimGrey));
    plain->setPosition(Point(32, 32));
    plain->setRotation(30);
    scene_->addChild(plain);
    frame();
    const engine::Image expected = frameImage();
    // The first frame is already held in an Image, so the plain sprite can go; left in the scene,
    // it would be drawn along with the MFSprite.
    scene_->removeChild(plain);

    MFSprite* sprite = addGreySprite();
    sprite->setRotation(30);
    frame();
    const engine::Image drawn = frameImage();
    ASSERT_TRUE(drawn.isValid());
    // Without this check two equally empty frames would also pass the comparison below.
    EXPECT_EQ(drawn.pixelAt(32, 32), kDimGrey);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(drawn.pixelAt(x, y), expected.pixelAt(x, y)) << x << "," << y;
    }
}

TEST_F(MFSpriteGlTest, TheSecondPassBlendsItsColourOverTheSpriteAndRestoresItsState) {
    MFSprite* sprite = addGreySprite();
    const struct {
        int src, dst;
        Color4B color;
        std::uint32_t expected;
    } cases[] = {
        {GL_ONE, GL_ONE, Color4B(255, 255, 255, 255), 0x808080ff},                // added once more: brighter
        {GL_ONE, GL_ONE, Color4B(255, 0, 0, 255), 0x804040ff},                    // only the red channel added
        {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, Color4B(255, 255, 255, 255), kDimGrey},  // the defaults: over itself
    };
    // Traced per channel: ONE/ONE gives 0x40 + 0x40 = 0x80, while alpha clamps at 0xff. With red
    // only, green and blue add 0 and stay 0x40. With ONE_MINUS_SRC_ALPHA, the opaque source
    // cancels the old value: 0x40 + 0x40 * 0 = 0x40.
    for (const auto& c : cases) {
        sprite->setSecondPass(true);
        sprite->setSecondPassBlendSrc(c.src);
        sprite->setSecondPassBlendDst(c.dst);
        sprite->setSecondPassColor(c.color);
        frame();
        EXPECT_EQ(pixel(32, 32), c.expected) << std::hex << c.expected;
        EXPECT_EQ(pixel(2, 2), enginetest::kBlack) << "outside the sprite";
        // The additive cases use a different blend function and the red case a different colour,
        // so either would show here if the second pass left it behind.
        EXPECT_EQ(sprite->getBlendFunc(), engine::BlendFunc::premultiplied());
        for (int corner = 0; corner < 4; ++corner) {
            EXPECT_EQ(sprite->getVertexColor(corner), Color4B(255, 255, 255, 255)) << corner;
        }
    }
    sprite->setSecondPass(false);
    frame();
    EXPECT_EQ(pixel(32, 32), kDimGrey);
}

}  // namespace
