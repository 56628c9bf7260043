/*
 * Follows the number of points a motion streak holds as its node moves and time passes. The
 * director's main loop is stepped with chosen time spans, so distances and ages are exact and no
 * real waiting is needed.
 */
#include "engine/scene/MotionStreak.h"

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"

namespace {

TEST(MotionStreakTest, RecordsPointsAfterLongEnoughMovesAndFadesThemOut) {
    const std::string texture = ::testing::TempDir() + "streak.png";
    // Four pixels of four bytes each make the 16 values.
    ASSERT_TRUE(engine::Image(2, 2, std::vector<std::uint8_t>(16, 255)).saveToPng(texture));
    auto* director = engine::Director::getInstance();
    engine::RefPtr<engine::Scene> scene(engine::Scene::create());
    director->replaceScene(scene.get());
    director->mainLoop(0);

    engine::RefPtr<engine::MotionStreak> streak(
        engine::MotionStreak::create(1.0f, 5.0f, 4.0f, engine::Color3B(255, 255, 255), texture));
    ASSERT_NE(streak.get(), nullptr);
    scene->addChild(streak.get());
    director->mainLoop(0.1f);
    EXPECT_EQ(streak->pointCount(), 1u);
    streak->setPosition(engine::Point(3, 0));
    director->mainLoop(0.1f);
    EXPECT_EQ(streak->pointCount(), 1u) << "a move shorter than the minimum segment adds nothing";
    // Ten units from the recorded point at 0, beyond the minimum segment of 5; the move to 3 was
    // not.
    streak->setPosition(engine::Point(10, 0));
    director->mainLoop(0.1f);
    EXPECT_EQ(streak->pointCount(), 2u);
    // The first point is now 0.1 + 0.1 + 0.9 = 1.1 seconds old, past the fade time of 1. The
    // second is 0.9 old and stays.
    director->mainLoop(0.9f);
    EXPECT_EQ(streak->pointCount(), 1u) << "the first point is a second old and gone";
    streak->reset();
    EXPECT_EQ(streak->pointCount(), 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine::MotionStreak::create(1.0f, 1, 1, engine::Color3B(), ::testing::TempDir() + "none.png"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("none.png"), std::string::npos);

    // An empty scene takes over so that the director no longer runs this test's scene.
    director->replaceScene(engine::Scene::create());
    director->mainLoop(0);
}

}  // namespace
