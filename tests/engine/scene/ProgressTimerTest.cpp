/*
 * Checks the geometry a progress timer shows, without drawing anything. The tests set type,
 * midpoint, change rate and percentage, then take the resulting triangles in the sprite's unit
 * square and measure their total area or see which side of the centre they lie on.
 */
#include "engine/scene/ProgressTimer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Sprite.h"

namespace {

using engine::Point;

// Area of the shown triangles, in the sprite's unit square.
float shownArea(const engine::ProgressTimer& timer) {
    const std::vector<Point> t = timer.shownTriangles();
    float area = 0;
    // Every three points form one triangle, and no points at all give an area of 0.
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        // Half the cross product of two edges is the triangle's area. The absolute value makes the
        // winding order irrelevant, but overlapping triangles would be counted twice.
        area += std::fabs((t[i + 1].x - t[i].x) * (t[i + 2].y - t[i].y) -
                          (t[i + 2].x - t[i].x) * (t[i + 1].y - t[i].y)) /
                2;
    }
    return area;
}

TEST(ProgressTimerTest, TheShownAreaFollowsThePercentageForBarsAndSweeps) {
    struct Case {
        engine::ProgressTimer::Type type;
        Point midpoint;
        Point rate;
        float percentage;
        float area;
    };
    // A bar's rate says which axes follow the percentage. At 30 with rate (1, 0) only the width
    // shrinks, giving 0.3 x 1 = 0.3; at 50 with rate (1, 1) both do, giving 0.5 x 0.5 = 0.25.
    const Case cases[] = {
        {engine::ProgressTimer::Type::Radial, Point(0.5f, 0.5f), Point(1, 1), 25, 0.25f},
        {engine::ProgressTimer::Type::Radial, Point(0.5f, 0.5f), Point(1, 1), 62.5f, 0.625f},
        {engine::ProgressTimer::Type::Radial, Point(0.5f, 0.5f), Point(1, 1), 100, 1},
        {engine::ProgressTimer::Type::Radial, Point(0.5f, 0.5f), Point(1, 1), 0, 0},
        {engine::ProgressTimer::Type::Bar, Point(0, 0), Point(1, 0), 30, 0.3f},
        {engine::ProgressTimer::Type::Bar, Point(0.5f, 0.5f), Point(1, 1), 50, 0.25f},
    };
    for (const Case& c : cases) {
        engine::ProgressTimer* timer = engine::ProgressTimer::create(engine::Sprite::create());
        timer->setType(c.type);
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(c.percentage);
        EXPECT_NEAR(shownArea(*timer), c.area, 1e-4) << static_cast<int>(c.type) << " at " << c.percentage;
    }
    engine::AutoreleasePool::shared().drain();
}

TEST(ProgressTimerTest, AQuarterSweepCoversTheTopRightQuadrantClockwise) {
    engine::ProgressTimer* timer = engine::ProgressTimer::create(engine::Sprite::create());
    timer->setPercentage(25);
    for (const Point& p : timer->shownTriangles()) {
        // The small tolerance lets points on the centre lines pass despite rounding.
        EXPECT_GE(p.x, 0.5f - 1e-5f);
        EXPECT_GE(p.y, 0.5f - 1e-5f);
    }
    timer->setReverseDirection(true);
    for (const Point& p : timer->shownTriangles()) EXPECT_LE(p.x, 0.5f + 1e-5f) << "counter-clockwise: top left";
    engine::AutoreleasePool::shared().drain();
}

}  // namespace
