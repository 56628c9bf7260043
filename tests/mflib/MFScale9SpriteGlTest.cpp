/*
 * Draws nine-slice panels and judges them by pixels read back from the frame, not by the nodes'
 * own getters. A test writes a small PNG, builds a panel from it, adds it to scene_, calls frame()
 * and then samples the window with pixel(x, y), where y counts up from the bottom. A change to a
 * node shows in pixel() and in the renderer's frame counters after the next frame(), so each round
 * of changes is followed by one.
 */
#include "mflib/MFScale9Sprite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "tests/engine/GlTestContext.h"

namespace {

using enginetest::kBlack;
using enginetest::kBlue;
using enginetest::kGreen;
using enginetest::kRed;

class MFScale9SpriteGlTest : public enginetest::GlTest {
protected:
    // 12 x 12: red 4 x 4 corners, green edges, a blue centre.
    static std::string writeGridPng() {
        std::vector<std::uint8_t> data(12 * 12 * 4);
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                // Counts on how many axes the pixel lies in the outer four: (0, 0) gives 2 and
                // turns red, (5, 0) gives 1 and turns green, (5, 5) gives 0 and turns blue. A
                // slice cut from the wrong place then shows the wrong colour.
                const int edges = (x < 4 || x >= 8) + (y < 4 || y >= 8);
                std::uint8_t* p = &data[(static_cast<std::size_t>(y) * 12 + x) * 4];
                p[0] = edges == 2 ? 255 : 0;
                p[1] = edges == 1 ? 255 : 0;
                p[2] = edges == 0 ? 255 : 0;
                p[3] = 255;
            }
        }
        const std::string path = ::testing::TempDir() + "grid9.png";
        EXPECT_TRUE(engine::Image(12, 12, std::move(data)).saveToPng(path));
        return path;
    }
    // Pixels are packed with red in the top byte, so 0xffffff80 gives 255.
    static std::uint8_t red(std::uint32_t rgba) { return static_cast<std::uint8_t>(rgba >> 24); }
};

// Resized to 48 x 40 around (32, 32): it spans x 8 to 56 and y 12 to 52.
TEST_F(MFScale9SpriteGlTest, CornersKeepTheirSizeAndTheRestStretches) {
    MFScale9Sprite* panel = MFScale9Sprite::createWithFile(writeGridPng(), engine::Rect(0, 0, 12, 12),
                                                           engine::Rect(4, 4, 4, 4));
    ASSERT_NE(panel, nullptr);
    panel->getBatchNode()->getTexture()->setAliasTexParameters();  // no bleeding across slice borders
    panel->setContentSize(engine::Size(48, 40));
    panel->setPosition(engine::Point(32, 32));
    scene_->addChild(panel);
    frame();
    const struct {
        int x, y;
        std::uint32_t colour;
        const char* where;
    } samples[] = {
        {10, 14, kRed, "bottom-left corner"},
        {54, 50, kRed, "top-right corner"},
        {10, 50, kRed, "top-left corner"},
        {54, 14, kRed, "bottom-right corner"},
        {32, 14, kGreen, "bottom edge"},
        {32, 50, kGreen, "top edge"},
        {10, 32, kGreen, "left edge"},
        {54, 32, kGreen, "right edge"},
        {20, 20, kBlue, "centre, near its corner"},
        {44, 44, kBlue, "centre, far corner"},
        {6, 32, kBlack, "left of the panel"},
        {32, 54, kBlack, "above the panel"},
    };
    for (const auto& s : samples) EXPECT_EQ(pixel(s.x, s.y), s.colour) << s.where;
    EXPECT_EQ(engine::Renderer::getInstance()->getLastFrameStats().drawCalls, 1u) << "the nine slices in one call";

    engine::Sprite* badge = engine::Sprite::create(writePng("badge.png", 4, 4, kRed));
    // The panel's middle is (24, 20) in its own space; the offset makes it (18, 20), which is (26,
    // 32) on the window. The 4 x 4 badge covers x 24 to 28, leaving 21 blue.
    panel->addChildToCenter(badge, engine::Point(-6, 0));
    frame();
    EXPECT_EQ(pixel(21, 32), kBlue) << "left of the badge";
    EXPECT_EQ(pixel(26, 32), kRed) << "the badge sits on the middle, shifted by the offset";
}

TEST_F(MFScale9SpriteGlTest, ATranslucentPanelIsLaidOnce) {
    MFScale9Sprite* panel = MFScale9Sprite::createWithFile(writePng("glass.png", 12, 12, 0xffffff80),
                                                           engine::Rect(0, 0, 12, 12), engine::Rect(4, 4, 4, 4));
    panel->setContentSize(engine::Size(40, 40));
    panel->setPosition(engine::Point(32, 32));
    scene_->addChild(panel);
    frame();
    // Half-covered white over black; twice over it would read 192.
    EXPECT_NEAR(red(pixel(32, 32)), 128, 3);
    // The panel spans 12 to 52, so its 4-pixel corner ends at 16: this pixel sits where corner,
    // edges and centre meet, and an overlap of slices there would brighten it.
    EXPECT_NEAR(red(pixel(16, 16)), 128, 3);
}

TEST_F(MFScale9SpriteGlTest, ChangesOfSizeColourAndPositionShowOnTheNextFrame) {
    MFScale9Sprite* panel = MFScale9Sprite::createWithFile(writePng("white9.png", 12, 12, 0xffffffff),
                                                           engine::Rect(0, 0, 12, 12), engine::Rect(4, 4, 4, 4));
    panel->setContentSize(engine::Size(20, 20));
    panel->setPosition(engine::Point(32, 32));
    scene_->addChild(panel);
    frame();
    EXPECT_EQ(pixel(32, 32), 0xffffffffu);
    EXPECT_EQ(pixel(50, 32), kBlack);
    panel->setColor(engine::Color3B(0, 0, 255));
    // Half of 20 reaches from 32 to 42, short of x 50; half of 44 reaches to 54 and covers it.
    panel->setContentSize(engine::Size(44, 20));
    frame();
    EXPECT_EQ(pixel(32, 32), kBlue);
    EXPECT_EQ(pixel(50, 32), kBlue) << "the panel grew";
    panel->setPosition(engine::Point(200, 32));  // wholly off the window
    frame();
    EXPECT_EQ(pixel(32, 32), kBlack);
    EXPECT_EQ(engine::Renderer::getInstance()->getLastFrameStats().vertices, 0u) << "nothing sent for it";
}

}  // namespace
