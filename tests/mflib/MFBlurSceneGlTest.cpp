#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/scene/LayerColor.h"
#include "mflib/MFBlurScene.h"
#include "support/ShippedAssetsGlTest.h"

namespace {

using engine::Color4B;
using engine::Point;

// A snapshot of a scene with one white rectangle on black, taken with the shipped blur shader
// and shown in place of the scene.
class MFBlurSceneGlTest : public ShippedAssetsGlTest {
protected:
    // The scene holds only the blurred snapshot of what it showed, centred on the window.
    void replaceByItsBlur() {
        engine::RefPtr<MFBlurScene> blur = MFBlurScene::create();
        ASSERT_TRUE(blur);
        scene_->removeAllChildren();
        blur->setPosition(Point(kWidth / 2, kHeight / 2));
        scene_->addChild(blur.get());
        frame();
    }

    // The red channel along a line of the frame.
    static std::vector<int> reds(int x0, int y0, int dx, int dy) {
        std::vector<int> out;
        for (int i = 0; i < kWidth; ++i) out.push_back(static_cast<int>(pixel(x0 + i * dx, y0 + i * dy) >> 24));
        return out;
    }
};

TEST_F(MFBlurSceneGlTest, ASharpEdgeBecomesAGradientAndTheImageKeepsItsOrientation) {
    const struct {
        const char* name;
        Point whiteAt;  // the white half's corner
        int dx, dy;     // the line across the edge, from the black side
        int x0, y0;
    } cases[] = {
        {"right half white", Point(32, 0), 1, 0, 0, 40},
        {"top half white", Point(0, 32), 0, 1, 24, 0},
    };
    for (const auto& c : cases) {
        scene_->removeAllChildren();
        engine::LayerColor* white = engine::LayerColor::create(Color4B(255, 255, 255, 255), 64, 64);
        white->setPosition(c.whiteAt);
        scene_->addChild(white);
        frame();
        ASSERT_EQ(reds(c.x0, c.y0, c.dx, c.dy)[31], 0) << c.name << ": sharp before";
        ASSERT_EQ(reds(c.x0, c.y0, c.dx, c.dy)[32], 255) << c.name;

        replaceByItsBlur();
        const std::vector<int> line = reds(c.x0, c.y0, c.dx, c.dy);
        EXPECT_LE(line.front(), 8) << c.name << ": far on the black side";
        EXPECT_GE(line.back(), 247) << c.name << ": far on the white side";
        int between = 0;
        for (std::size_t i = 1; i < line.size(); ++i) {
            EXPECT_GE(line[i] + 1, line[i - 1]) << c.name << ": rises steadily at " << i;
            if (line[i] > 16 && line[i] < 239) ++between;
        }
        EXPECT_GE(between, 6) << c.name << ": a gradient, not an edge";
    }
}

}  // namespace
