/*
 * Checks the blur's weight table for its sum, its falling order and a few exact values, and that
 * init() answers false for a window of side 0 or 3.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mflib/MFBlurScene.h"

namespace {

TEST(MFBlurSceneTest, GaussianWeightsSumToOneWithTheSidesCountedTwice) {
    for (int n : {1, 2, 5, 16, 32}) {
        std::vector<float> weights(static_cast<std::size_t>(n), -1.0f);
        MFBlurScene::calculateGaussianWeights(n, weights.data());
        double sum = weights[0];
        for (int i = 1; i < n; ++i) {
            sum += 2.0 * weights[static_cast<std::size_t>(i)];
            EXPECT_LT(weights[static_cast<std::size_t>(i)], weights[static_cast<std::size_t>(i - 1)])
                << n << ": falls off";
        }
        EXPECT_NEAR(sum, 1.0, 1e-6) << n;
    }
    float sixteen[16];
    MFBlurScene::calculateGaussianWeights(16, sixteen);
    // Side weights follow exp(-4.5 * (i / 15)^2) / 13.37, so i = 1 gives 0.0733. The centre does
    // not: 1 / 13.37 is 0.0748, but 0.1391 is expected, which is what the doubled sides leave of
    // 1.
    EXPECT_NEAR(sixteen[1], std::exp(-4.4999995 / 225.0) / 13.3686848, 1e-7);
    EXPECT_NEAR(sixteen[1], 0.0733, 5e-5);
    EXPECT_NEAR(sixteen[0], 0.1391, 5e-5);
    EXPECT_NEAR(sixteen[15], std::exp(-4.4999995) / 13.3686848, 1e-7);
}

TEST(MFBlurSceneTest, AWindowTooSmallToReduceGivesNoScene) {
    for (float side : {0.0f, 3.0f}) {
        auto* scene = new MFBlurScene();
        EXPECT_FALSE(scene->init(side, side)) << side;
        scene->release();
    }
}

}  // namespace
