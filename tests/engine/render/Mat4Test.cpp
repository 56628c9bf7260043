#include <gtest/gtest.h>

#include "engine/render/Mat4.h"
#include "engine/render/Renderer.h"

namespace {

using engine::Mat4;

// (x, y, z, 1) through the matrix, divided by the resulting w.
void project(const Mat4& m, float x, float y, float z, float out[2]) {
    const float w = m.m[3] * x + m.m[7] * y + m.m[11] * z + m.m[15];
    out[0] = (m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12]) / w;
    out[1] = (m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13]) / w;
}

TEST(Mat4Test, PerspectiveFromAnEyeKeepsTheFlatPlaneAndEnlargesWhatIsNearer) {
    const Mat4 eye = Mat4::perspectiveFromEye(100, 50, 200);
    const struct {
        float x, y, z;
        float seenX, seenY;
    } cases[] = {
        {0, 0, 0, 0, 0},                                    // the z = 0 plane is where it was
        {130, 80, 0, 130, 80},    {110, 60, 100, 120, 70},  // halfway to the eye: twice as far from the eye point
        {110, 60, -200, 105, 55},                           // as far behind: half as far
        {100, 50, 150, 100, 50},                            // straight below the eye, at any depth
    };
    for (const auto& c : cases) {
        float seen[2];
        project(eye, c.x, c.y, c.z, seen);
        EXPECT_NEAR(seen[0], c.seenX, 1e-4) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(seen[1], c.seenY, 1e-4) << c.x << "," << c.y << "," << c.z;
    }
}

TEST(Mat4Test, TheRendererRestoresEachPushedProjection) {
    engine::Renderer* renderer = engine::Renderer::getInstance();
    const Mat4 before = renderer->getProjection();
    const Mat4 first = Mat4::translation(1, 2, 3);
    const Mat4 second = Mat4::perspectiveFromEye(1, 1, 10);
    renderer->pushProjection(first);
    renderer->pushProjection(second);
    EXPECT_EQ(renderer->getProjection().m[11], second.m[11]);
    renderer->popProjection();
    EXPECT_EQ(renderer->getProjection().m[12], 1.0f);
    renderer->popProjection();
    renderer->popProjection();  // one too many changes nothing
    for (int i = 0; i < 16; ++i) EXPECT_EQ(renderer->getProjection().m[i], before.m[i]) << i;
}

}  // namespace
