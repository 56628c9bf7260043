/*
 * Checks the renderer's culling test, vertex counting and batching through its public results,
 * without reading any pixels. The tests share one renderer singleton, so each push is matched by a
 * pop and a replaced projection is put back. Geometry is submitted between beginFrame and
 * endFrame, and the counts are read from the last frame's statistics after endFrame.
 */
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"

namespace {

using engine::Rect;

// A 480 x 320 target; the model-view moves the rectangle before it is judged.
TEST(RendererTest, RectanglesOffTheTargetAreToldApart) {
    engine::Renderer* renderer = engine::Renderer::getInstance();
    const engine::Mat4 saved = renderer->getProjection();
    renderer->setProjection(engine::Mat4::orthographic(0, 480, 0, 320, -1024, 1024));
    const struct {
        const char* name;
        float dx, dy;
        Rect rect;
        bool on;
    } cases[] = {
        {"inside", 0, 0, Rect(10, 10, 50, 50), true},
        {"straddling the right edge", 0, 0, Rect(460, 10, 50, 50), true},
        {"beyond the right edge", 0, 0, Rect(481, 10, 50, 50), false},
        {"moved beyond the left edge", -100, 0, Rect(10, 10, 50, 50), false},
        {"moved back in", -100, 0, Rect(100, 10, 50, 50), true},
        {"below", 0, -61, Rect(10, 0, 50, 60), false},
        {"above", 0, 400, Rect(10, 0, 50, 60), false},
        {"larger than the target", 0, 0, Rect(-10, -10, 600, 400), true},
    };
    for (const auto& c : cases) {
        // Each case gets its own matrix level, so one case's offset does not add to the next. For
        // example, x 10 to 60 moved by -100 becomes -90 to -40 and is off, while 100 to 150
        // becomes 0 to 50 and is on.
        renderer->pushMatrix();
        renderer->multiplyAffine(engine::AffineTransform::make(1, 0, 0, 1, c.dx, c.dy));
        EXPECT_EQ(renderer->isRectOnTarget(c.rect), c.on) << c.name;
        renderer->popMatrix();
    }
    renderer->setProjection(saved);
}

TEST(RendererTest, QuadsAreTransformedAndCountedAsTwoTriangles) {
    engine::Renderer* renderer = engine::Renderer::getInstance();
    renderer->beginFrame();
    renderer->pushMatrix();
    renderer->multiplyAffine(engine::AffineTransform::make(2, 0, 0, 2, 10, 0));
    engine::Quad quads[2];
    quads[1].tr.x = 1;
    // Null texture and program are accepted here. Two quads of two triangles each give 2 x 6 = 12
    // vertices, and one submission gives one draw call.
    renderer->drawQuads(quads, 2, nullptr, nullptr, engine::BlendFunc());
    renderer->popMatrix();
    renderer->endFrame();
    EXPECT_EQ(renderer->getLastFrameStats().vertices, 12u);
    EXPECT_EQ(renderer->getLastFrameStats().drawCalls, 1u);
}

// Builds a square from x to x + size with its top at size. The bottom corners keep the y a new
// Quad has, so two squares of the same size differ just in x, and the x ranges decide whether they
// overlap.
engine::Quad square(float x, float size) {
    engine::Quad quad;
    quad.bl.x = quad.tl.x = x;
    quad.br.x = quad.tr.x = x + size;
    quad.tl.y = quad.tr.y = size;
    return quad;
}

// Three squares of textures a, b, a: the second a joins the first unless b lies under it.
TEST(RendererTest, GeometryJoinsAnEarlierBatchOnlyOverWhatItDoesNotCover) {
    engine::Renderer* renderer = engine::Renderer::getInstance();
    // The textures are never given any content: they serve as two distinct identities for
    // batching. Adopt takes over the reference that new created, so no extra release is needed.
    auto a = engine::RefPtr<engine::Texture2D>::adopt(new engine::Texture2D());
    auto b = engine::RefPtr<engine::Texture2D>::adopt(new engine::Texture2D());
    // The first square covers 0 to 10. In the second case b covers 5 to 15 and the last a 8 to 18;
    // joining the first batch would put that a beneath b, so a third call is needed. In the third
    // case b overlaps the first a, but the last one at 40 to 50 is clear of b and may still join.
    const struct {
        const char* name;
        float second, third;
        unsigned calls;
    } cases[] = {
        {"apart", 20, 40, 2},
        {"b under the last a", 5, 8, 3},
        {"b under the first a only", 5, 40, 2},
    };
    for (const auto& c : cases) {
        renderer->beginFrame();
        renderer->drawQuad(square(0, 10), a.get(), nullptr, engine::BlendFunc());
        renderer->drawQuad(square(c.second, 10), b.get(), nullptr, engine::BlendFunc());
        renderer->drawQuad(square(c.third, 10), a.get(), nullptr, engine::BlendFunc());
        renderer->endFrame();
        EXPECT_EQ(renderer->getLastFrameStats().drawCalls, c.calls) << c.name;
        // Batching changes the number of calls but not the geometry: three squares are 3 x 6 = 18
        // vertices in every case.
        EXPECT_EQ(renderer->getLastFrameStats().vertices, 18u) << c.name;
    }
}

}  // namespace
