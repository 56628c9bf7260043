#include <gtest/gtest.h>

#include <vector>

#include "engine/render/GLView.h"
#include "engine/render/Renderer.h"
#include "engine/scene/LayerColor.h"
#include "mflib/MFRotatedNode.h"
#include "tests/engine/GlTestContext.h"

namespace {

using engine::Color4B;
using enginetest::kBlack;
using enginetest::kGreen;
using enginetest::kRed;

// Notes whether depth writes were on when it was drawn.
class DepthProbe : public engine::Node {
public:
    void draw() override { seen.push_back(engine::Renderer::getInstance()->isDepthWriteEnabled()); }
    std::vector<bool> seen;
};

// A window of 640 x 640 points on the 64 x 64 pixels (ten points a pixel), so the eye stands as
// far from the scene as in the app. A red band fills the lower half inside the rotated node; a
// green band drawn after it lies flat across the upper part.
class MFRotatedNodeGlTest : public enginetest::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        engine::GLView::getInstance()->setDesignResolutionSize(640, 640, engine::ResolutionPolicy::ExactFit);
        rotated_ = MFRotatedNode::create();
        rotated_->addChild(engine::LayerColor::create(Color4B(255, 0, 0, 255), 640, 320));
        rotated_->addChild(inner_.get());
        scene_->addChild(rotated_);
        engine::LayerColor* flat = engine::LayerColor::create(Color4B(0, 255, 0, 255), 640, 100);
        flat->setPosition(engine::Point(0, 400));
        scene_->addChild(flat);
        scene_->addChild(after_.get());
    }

    // Pixels of the column x from the bottom row up: 'r', 'g' or '.'.
    static std::string column(int x) {
        std::string out;
        for (int y = 0; y < kHeight; ++y) {
            const std::uint32_t p = pixel(x, y);
            out += p == kRed ? 'r' : p == kGreen ? 'g' : p == kBlack ? '.' : '?';
        }
        return out;
    }

    MFRotatedNode* rotated_ = nullptr;
    engine::RefPtr<DepthProbe> inner_ = engine::RefPtr<DepthProbe>::adopt(new DepthProbe());
    engine::RefPtr<DepthProbe> after_ = engine::RefPtr<DepthProbe>::adopt(new DepthProbe());
};

TEST_F(MFRotatedNodeGlTest, TheSubtreeIsTiltedInPerspectiveAndWhatFollowsIsFlat) {
    EXPECT_EQ(rotated_->getZRotation(), 0.0f);
    EXPECT_EQ(rotated_->description(), "<MFRotatedNode | Tag = -1>");
    frame();
    // Lifted towards the eye, the band grows about the window's centre, whose row stays put.
    EXPECT_EQ(column(32).substr(0, 32), std::string(32, 'r'));
    EXPECT_EQ(column(32)[32], '.');
    EXPECT_EQ(pixel(0, 31), kRed);

    rotated_->setZRotation(-60);
    EXPECT_EQ(rotated_->getZRotation(), -60.0f);
    frame();
    const std::string centre = column(32);
    const std::size_t top = centre.find_first_not_of('r');
    ASSERT_NE(top, std::string::npos);
    EXPECT_GT(top, 15u) << centre;
    EXPECT_LT(top, 24u) << "the far edge leans back and appears lower: " << centre;
    // Perspective, not a flattening: the far edge is narrower than the near one.
    EXPECT_EQ(pixel(1, 2), kRed);
    EXPECT_EQ(pixel(1, static_cast<int>(top) - 1), kBlack);
    EXPECT_EQ(pixel(32, static_cast<int>(top) - 1), kRed);

    // The band drawn after the node lies exactly where it was placed.
    for (int x : {0, 32, 63}) {
        const std::string flat = column(x).substr(39, 12);
        EXPECT_EQ(flat, ".gggggggggg.") << x;
    }
    ASSERT_FALSE(inner_->seen.empty());
    EXPECT_FALSE(inner_->seen.back()) << "no depth writes inside";
    EXPECT_TRUE(after_->seen.back()) << "depth writes back on after it";
}

TEST_F(MFRotatedNodeGlTest, DepthWritesComeBackAsTheyWere) {
    engine::Renderer* renderer = engine::Renderer::getInstance();
    renderer->beginFrame();
    renderer->setDepthWrite(false);
    rotated_->visit();
    EXPECT_FALSE(renderer->isDepthWriteEnabled()) << "left off as it found them";
    renderer->setDepthWrite(true);
    rotated_->visit();
    EXPECT_TRUE(renderer->isDepthWriteEnabled());
    renderer->endFrame();
}

}  // namespace
