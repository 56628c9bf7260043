#pragma once

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/Color.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Geometry.h"
#include "engine/render/Image.h"
#include "engine/render/Mat4.h"
#include "engine/render/Vertex.h"

namespace engine {

// The one place that issues drawing calls. Nodes hand it geometry in their local space; it
// transforms it by the current model-view matrix and batches geometry that shares texture,
// program and blending into one draw call: consecutive geometry, and also geometry that can
// move back to an earlier batch of its state because nothing drawn in between overlaps it.
// Without a current context (GL disabled) everything but the GL calls still runs, which is
// how the engine's own work is measured.
class Renderer {
public:
    struct Stats {
        unsigned int drawCalls = 0;
        unsigned int vertices = 0;
        // Nodes that were visible and visited this frame.
        unsigned int visibleNodes = 0;
    };

    static Renderer* getInstance();

    void setGlEnabled(bool enabled);
    bool isGlEnabled() const { return glEnabled_; }

    // The frame: the default framebuffer, the viewport (in framebuffer pixels), a projection
    // mapping design points to it, the clear colour.
    void setViewport(int x, int y, int width, int height);
    void setProjection(const Mat4& projection) { projection_ = projection; }
    const Mat4& getProjection() const { return projection_; }
    // A projection for a subtree (a perspective, say) until the matching pop; drawing queued
    // under the previous one is drawn first.
    void pushProjection(const Mat4& projection);
    void popProjection();
    void setClearColor(const Color4F& color) { clearColor_ = color; }
    void beginFrame();
    void endFrame();
    const Stats& getLastFrameStats() const { return lastStats_; }
    // The frame under way so far; draw calls count once a flush has issued them.
    const Stats& getFrameStats() const { return stats_; }
    void countVisibleNode() { ++stats_.visibleNodes; }

    // Model-view stack.
    void pushMatrix();
    void popMatrix();
    void multiplyMatrix(const Mat4& matrix);
    void multiplyAffine(const AffineTransform& transform);
    void loadMatrix(const Mat4& matrix);
    const Mat4& getModelView() const { return modelView_.back(); }

    void drawQuad(const Quad& quad, Texture2D* texture, GLProgram* program, const BlendFunc& blend);
    // Whether any of a rectangle of the current model-view space can land on the current
    // target; nodes with much geometry skip what lies wholly off it.
    bool isRectOnTarget(const Rect& rect) const;
    // Quads in the current model-view space, one batch when nothing else comes between.
    void drawQuads(const Quad* quads, std::size_t count, Texture2D* texture, GLProgram* program,
                   const BlendFunc& blend);
    // count is a multiple of 3; texture may be null for untextured programs.
    void drawTriangles(const Vertex* vertices, std::size_t count, Texture2D* texture, GLProgram* program,
                       const BlendFunc& blend);
    void flush();

    // Draws into a framebuffer object of width x height pixels until the matching pop; a
    // world point (x, y) lands on target pixel (x, y).
    void pushRenderTarget(unsigned int framebuffer, int width, int height);
    void popRenderTarget();
    // A framebuffer drawing into a texture, with a depth buffer of its size. Both names are 0
    // (and the reason logged) without a context or when the GL refuses it.
    struct TextureTarget {
        unsigned int framebuffer = 0;
        unsigned int depthBuffer = 0;
    };
    TextureTarget createTextureTarget(unsigned int textureName, int width, int height);
    void deleteTextureTarget(const TextureTarget& target);
    void clear(const Color4F& color);
    void setDepthWrite(bool enabled);
    // Each frame starts with depth writes on.
    bool isDepthWriteEnabled() const { return depthWrite_; }

    // Pixels of the current target, rows top to bottom; empty without a context.
    Image readPixels(int x, int y, int width, int height);

    // Bumped whenever the context was replaced, so holders of GL objects recreate them.
    unsigned int getContextGeneration() const { return contextGeneration_; }
    void onContextRecreated();

private:
    // Geometry of one texture, program and blending, drawn in one call, with the areas of
    // its submissions (design points) so later geometry knows what it would cover.
    struct Batch {
        RefPtr<Texture2D> texture;
        RefPtr<GLProgram> program;
        BlendFunc blend;
        std::vector<Vertex> vertices;
        std::vector<Rect> areas;
        Rect bounds;
        bool hasState(const Texture2D* texture, const GLProgram* program, const BlendFunc& blend) const;
        // Whether any area drawn here meets `area`; true as well once checksLeft runs out.
        bool overlaps(const Rect& area, std::size_t& checksLeft) const;
    };

    Renderer();
    // Transforms into the scratch geometry of the submission under way.
    void appendVertices(const Vertex* vertices, std::size_t count);
    // Hands the scratch geometry to the batch it belongs to.
    void submit(Texture2D* texture, GLProgram* program, const BlendFunc& blend);
    Batch& batchFor(Texture2D* texture, GLProgram* program, const BlendFunc& blend, const Rect& area,
                    std::size_t count);
    void issueDraw(const Batch& batch);
    void dropPending();

    struct Target {
        unsigned int framebuffer;
        int viewport[4];
        Mat4 projection;
    };

    bool glEnabled_ = false;
    int viewport_[4] = {0, 0, 0, 0};
    Mat4 projection_;
    Color4F clearColor_{0, 0, 0, 1};
    std::vector<Mat4> modelView_;
    std::vector<Target> targets_;
    std::vector<Mat4> projections_;
    bool depthWrite_ = true;
    unsigned int currentFramebuffer_ = 0;

    // The frame's batches since the last flush, in drawing order; kept for their storage.
    std::vector<Batch> batches_;
    std::size_t batchCount_ = 0;
    std::vector<Vertex> scratch_;
    Stats stats_;
    Stats lastStats_;
    unsigned int contextGeneration_ = 0;
};

}  // namespace engine
