#include <gtest/gtest.h>

#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/GlTestContext.h"

namespace {

using enginetest::kBlue;
using enginetest::kGreen;
using enginetest::kRed;

class RendererBatchingGlTest : public enginetest::GlTest {
protected:
    engine::Sprite* square(const std::string& file, float x, float y) {
        engine::Sprite* sprite = engine::Sprite::create(file);
        sprite->setPosition(engine::Point(x, y));
        scene_->addChild(sprite);
        return sprite;
    }
};

// Red, green, red over the green, blue, and a red one apart from all: the red square on the
// green one keeps its own batch above it; the one apart from all joins a red batch.
TEST_F(RendererBatchingGlTest, BatchingKeepsWhatOverlapsInItsOrder) {
    const std::string red = writePng("batch_red.png", 16, 16, kRed);
    const std::string green = writePng("batch_green.png", 16, 16, kGreen);
    const std::string blue = writePng("batch_blue.png", 16, 16, kBlue);
    square(red, 12, 12);
    square(green, 30, 30);
    square(red, 36, 36);  // over the green one
    square(blue, 12, 50);
    square(red, 50, 12);  // apart from everything: joins the first red batch
    frame();
    EXPECT_EQ(pixel(12, 12), kRed);
    EXPECT_EQ(pixel(26, 26), kGreen);
    EXPECT_EQ(pixel(33, 33), kRed) << "the later red square stays above the green one";
    EXPECT_EQ(pixel(12, 50), kBlue);
    EXPECT_EQ(pixel(50, 12), kRed);
    EXPECT_EQ(engine::Renderer::getInstance()->getLastFrameStats().drawCalls, 4u);
}

}  // namespace
