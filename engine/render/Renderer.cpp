/*
 * Gathers triangles into batches and turns them into as few GL draws as it can. Draw methods
 * transform vertices on the CPU by the top model-view matrix into scratch_, submit moves them into
 * a batch chosen by texture, program and blend, and flush draws the batches in order. Projection,
 * framebuffer and depth mask take effect only at the flush, so the methods that push, pop or
 * switch them flush first. With GL disabled, batching, stacks and statistics keep working and the
 * GL calls are skipped.
 */
#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
// Limits when a batch accepts more geometry. A single larger submission still gets a batch of its
// own, uncut.
constexpr std::size_t kMaxBatchVertices = 65535;
}

// Allocated once and not deleted, so it can still be used by objects torn down at process exit.
Renderer* Renderer::getInstance() {
    static Renderer* renderer = new Renderer();
    return renderer;
}

Renderer::Renderer() {
    // The stack holds at least one matrix from here on: beginFrame resets it to one and popMatrix
    // keeps the last, so back() is valid throughout.
    modelView_.push_back(Mat4::identity());
}

void Renderer::setGlEnabled(bool enabled) {
    if (enabled == glEnabled_) return;
    // Pending batches are dropped, not drawn, because they were queued under the other state. The
    // cached binds are forgotten below for the same reason.
    dropPending();
    glEnabled_ = enabled;
    GLStateCache::invalidate();
}

// Only stores the values. GL sees them at the next beginFrame, or when a render target is pushed
// or popped.
void Renderer::setViewport(int x, int y, int width, int height) {
    viewport_[0] = x;
    viewport_[1] = y;
    viewport_[2] = width;
    viewport_[3] = height;
}

// Resets the stacks, so an unbalanced push in one frame does not leak into the next. projection_
// is kept as it is.
void Renderer::beginFrame() {
    stats_ = Stats{};
    modelView_.assign(1, Mat4::identity());
    targets_.clear();
    projections_.clear();
    depthWrite_ = true;
    currentFramebuffer_ = 0;
    if (!glEnabled_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glDisable(GL_DEPTH_TEST);
    // glClear obeys the depth mask; if the last frame ended with depth writes off, the old depth
    // values would survive the clear.
    glDepthMask(GL_TRUE);
    glClearColor(clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::endFrame() {
    // The last batches are counted only when drawn, so the flush comes before the statistics are
    // copied.
    flush();
    lastStats_ = stats_;
}

// Matrix changes need no flush: queued vertices were already transformed when they were submitted.
void Renderer::pushMatrix() {
    modelView_.push_back(modelView_.back());
}

void Renderer::popMatrix() {
    if (modelView_.size() > 1) modelView_.pop_back();
}

void Renderer::multiplyMatrix(const Mat4& matrix) {
    // The new matrix goes on the right, so it acts on vertices first and the matrices already
    // there act on its result, as for a child inside its parent.
    modelView_.back() = modelView_.back() * matrix;
}

void Renderer::multiplyAffine(const AffineTransform& transform) {
    modelView_.back() = modelView_.back().timesAffine(transform);
}

void Renderer::loadMatrix(const Mat4& matrix) {
    modelView_.back() = matrix;
}

void Renderer::pushProjection(const Mat4& projection) {
    // issueDraw reads projection_ at flush time, so geometry queued under the old projection has
    // to go out before it changes.
    flush();
    projections_.push_back(projection_);
    projection_ = projection;
}

void Renderer::popProjection() {
    if (projections_.empty()) return;
    flush();
    projection_ = projections_.back();
    projections_.pop_back();
}

namespace {

// The model-view's rows for x, y and z, read once per submission rather than per vertex.
struct RowsOf {
    explicit RowsOf(const Mat4& mv) {
        for (int i = 0; i < 16; ++i) m[i] = mv.m[i];
    }
    void apply(Vertex& v) const {
        // Copies are taken because each result needs all three old coordinates. The fourth row is
        // ignored, which is exact for affine matrices only.
        const float x = v.x, y = v.y, z = v.z;
        v.x = m[0] * x + m[4] * y + m[8] * z + m[12];
        v.y = m[1] * x + m[5] * y + m[9] * z + m[13];
        v.z = m[2] * x + m[6] * y + m[10] * z + m[14];
    }
    float m[16];
};

// Needs at least one vertex, which submit ensures. The vertices are already transformed, so
// rectangles made under different matrices can be compared.
Rect boundsOf(const Vertex* vertices, std::size_t count) {
    float minX = vertices[0].x, maxX = minX, minY = vertices[0].y, maxY = minY;
    for (std::size_t i = 1; i < count; ++i) {
        minX = std::min(minX, vertices[i].x);
        maxX = std::max(maxX, vertices[i].x);
        minY = std::min(minY, vertices[i].y);
        maxY = std::max(maxY, vertices[i].y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect unionOf(const Rect& a, const Rect& b) {
    const float minX = std::min(a.getMinX(), b.getMinX()), minY = std::min(a.getMinY(), b.getMinY());
    return Rect(minX, minY, std::max(a.getMaxX(), b.getMaxX()) - minX, std::max(a.getMaxY(), b.getMaxY()) - minY);
}

// How far back a submission may travel to join a batch of its state, and how many areas it
// may be checked against on the way: enough for screens of interleaved widgets, bounded so
// a crowded screen pays little for it.
constexpr std::size_t kLookBackBatches = 8;
// One budget for a whole search, not one per batch.
constexpr std::size_t kLookBackAreas = 48;

}  // namespace

bool Renderer::Batch::hasState(const Texture2D* t, const GLProgram* p, const BlendFunc& b) const {
    return texture.get() == t && program.get() == p && blend == b;
}

// Tests the union first, then the single areas, as the union also covers gaps: areas spanning x
// 0-10 and 90-100 have bounds of 0-100, yet something at 40-50 touches neither. checksLeft is
// shared with the caller's loop. Giving up with true costs at most an extra draw call and cannot
// change the picture.
bool Renderer::Batch::overlaps(const Rect& area, std::size_t& checksLeft) const {
    if (!bounds.intersectsRect(area)) return false;
    for (const Rect& drawn : areas) {
        if (checksLeft == 0) return true;  // not worth finding out: assume it does
        --checksLeft;
        if (drawn.intersectsRect(area)) return true;
    }
    return false;
}

// Walks from the newest batch backwards. With batch A using texture 1 and B using texture 2, a new
// quad of texture 1 joins A if it misses all of B, and is then drawn before B; if it touches B, it
// opens a new batch after it.
Renderer::Batch& Renderer::batchFor(Texture2D* texture, GLProgram* program, const BlendFunc& blend, const Rect& area,
                                    std::size_t count) {
    // Geometry may join an earlier batch of its state when nothing drawn since then covers
    // any of its area: the picture is the same, and the calls fewer.
    std::size_t checksLeft = kLookBackAreas;
    for (std::size_t back = 0; back < kLookBackBatches && back < batchCount_; ++back) {
        Batch& batch = batches_[batchCount_ - 1 - back];
        // State is compared before overlap, since geometry added to a matching batch lands after
        // what is already in it and may cover it.
        if (batch.hasState(texture, program, blend)) {
            if (batch.vertices.size() + count <= kMaxBatchVertices) return batch;
            // A full batch ends the search: going further back would slip the geometry beneath
            // this batch without an overlap test.
            break;
        }
        if (batch.overlaps(area, checksLeft)) break;
    }
    // Slots below batches_.size() are reused, which keeps their vertex storage from one flush to
    // the next. A growing vector may move its batches, so the returned reference is good only
    // until the next call.
    if (batchCount_ == batches_.size()) batches_.emplace_back();
    Batch& batch = batches_[batchCount_++];
    batch.texture = texture;
    batch.program = program;
    batch.blend = blend;
    batch.vertices.clear();
    batch.areas.clear();
    batch.bounds = area;
    return batch;
}

void Renderer::submit(Texture2D* texture, GLProgram* program, const BlendFunc& blend) {
    if (scratch_.empty()) return;
    // One submission counts as one area, so widely spread quads drawn in one call block reordering
    // across everything between them.
    const Rect area = boundsOf(scratch_.data(), scratch_.size());
    Batch& batch = batchFor(texture, program, blend, area, scratch_.size());
    batch.vertices.insert(batch.vertices.end(), scratch_.begin(), scratch_.end());
    batch.bounds = batch.areas.empty() ? area : unionOf(batch.bounds, area);
    batch.areas.push_back(area);
    scratch_.clear();
}

// Appends to whatever scratch_ holds, so callers clear it first. The output pointer is taken after
// the resize, which may move the storage.
void Renderer::appendVertices(const Vertex* vertices, std::size_t count) {
    const RowsOf rows(modelView_.back());
    const std::size_t first = scratch_.size();
    scratch_.resize(first + count);
    Vertex* out = scratch_.data() + first;
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = vertices[i];
        rows.apply(out[i]);
    }
}

void Renderer::drawQuad(const Quad& quad, Texture2D* texture, GLProgram* program, const BlendFunc& blend) {
    drawQuads(&quad, 1, texture, program, blend);
}

void Renderer::drawQuads(const Quad* quads, std::size_t count, Texture2D* texture, GLProgram* program,
                         const BlendFunc& blend) {
    if (!quads || count == 0) return;
    const RowsOf rows(modelView_.back());
    // No clear is needed, as the loop writes all six vertices of each quad.
    scratch_.resize(count * 6);
    Vertex* out = scratch_.data();
    for (std::size_t q = 0; q < count; ++q, out += 6) {
        // Two triangles; the two shared corners are transformed once and copied.
        out[0] = quads[q].bl;
        out[1] = quads[q].br;
        out[2] = quads[q].tl;
        out[5] = quads[q].tr;
        rows.apply(out[0]);
        rows.apply(out[1]);
        rows.apply(out[2]);
        rows.apply(out[5]);
        // The order becomes bl, br, tl and tl, br, tr, so the shared edge runs from br to tl.
        out[3] = out[2];
        out[4] = out[1];
    }
    submit(texture, program, blend);
}

// Projects the four corners and compares x and y with w instead of dividing by it. It errs towards
// true: a rectangle beyond a corner of the target may have its own corners past different edges
// and still count as visible. Depth is not tested.
bool Renderer::isRectOnTarget(const Rect& rect) const {
    const RowsOf rows(modelView_.back());
    const float* p = projection_.m;
    int left = 0, right = 0, below = 0, above = 0;
    const float xs[2] = {rect.getMinX(), rect.getMaxX()};
    const float ys[2] = {rect.getMinY(), rect.getMaxY()};
    for (float x : xs) {
        for (float y : ys) {
            Vertex corner;
            corner.x = x;
            corner.y = y;
            rows.apply(corner);
            const float cx = p[0] * corner.x + p[4] * corner.y + p[8] * corner.z + p[12];
            const float cy = p[1] * corner.x + p[5] * corner.y + p[9] * corner.z + p[13];
            const float cw = p[3] * corner.x + p[7] * corner.y + p[11] * corner.z + p[15];
            // With w = 1, corners at x 0.9, 0.9, 1.2 and 1.2 count 2 to the right and the
            // rectangle stays; all four above 1 would reject it.
            left += cx < -cw;
            right += cx > cw;
            below += cy < -cw;
            above += cy > cw;
        }
    }
    // Off the target only when every corner lies beyond the same edge.
    return left < 4 && right < 4 && below < 4 && above < 4;
}

void Renderer::drawTriangles(const Vertex* vertices, std::size_t count, Texture2D* texture, GLProgram* program,
                             const BlendFunc& blend) {
    if (!vertices || count < 3) return;
    scratch_.clear();
    // Leftover vertices that make no full triangle are cut off: 8 become 6.
    appendVertices(vertices, count - count % 3);
    submit(texture, program, blend);
}

// Draws oldest first, because later batches may cover earlier ones. The statistics count batches
// even when GL is off or a batch has no program, so headless runs report them too.
void Renderer::flush() {
    for (std::size_t i = 0; i < batchCount_; ++i) {
        Batch& batch = batches_[i];
        if (batch.vertices.empty()) continue;
        if (glEnabled_ && batch.program) issueDraw(batch);
        ++stats_.drawCalls;
        stats_.vertices += static_cast<unsigned int>(batch.vertices.size());
        // Nothing is kept alive past its draw.
        batch.texture.reset();
        batch.program.reset();
    }
    batchCount_ = 0;
}

// Releases the references without drawing. The old vertices stay in their slots until batchFor
// clears them for reuse.
void Renderer::dropPending() {
    for (std::size_t i = 0; i < batchCount_; ++i) {
        batches_[i].texture.reset();
        batches_[i].program.reset();
    }
    batchCount_ = 0;
    scratch_.clear();
}

void Renderer::issueDraw(const Batch& batch) {
    GLProgram* program = batch.program.get();
    program->use();
    // Programs are built lazily on use, so only now is it known whether this one linked. If not,
    // the batch draws nothing.
    if (!program->isLinked()) return;
    program->setMvpMatrix(projection_);
    GLStateCache::bindTexture2D(batch.texture ? batch.texture->getName() : 0);
    GLStateCache::blendFunc(batch.blend.src, batch.blend.dst);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    const auto* base = reinterpret_cast<const char*>(batch.vertices.data());
    // With no buffer bound, the attribute pointers below are addresses in client memory, not
    // offsets into a buffer. glDrawArrays reads the vertices during the call, so the batch may be
    // reused afterwards.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLProgram::kAttribPosition);
    glEnableVertexAttribArray(GLProgram::kAttribColor);
    glEnableVertexAttribArray(GLProgram::kAttribTexCoord);
    glVertexAttribPointer(GLProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, base + offsetof(Vertex, x));
    // Normalised bytes: 255 reaches the shader as 1.0.
    glVertexAttribPointer(GLProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(Vertex, color));
    glVertexAttribPointer(GLProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(Vertex, u));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.vertices.size()));
}

// Saves framebuffer, viewport and projection for popRenderTarget, after drawing what was queued
// for the former target. The model-view is neither saved nor reset. The bookkeeping also runs
// without GL, so pushes and pops stay balanced.
void Renderer::pushRenderTarget(unsigned int framebuffer, int width, int height) {
    flush();
    targets_.push_back(
        Target{currentFramebuffer_, {viewport_[0], viewport_[1], viewport_[2], viewport_[3]}, projection_});
    currentFramebuffer_ = framebuffer;
    setViewport(0, 0, width, height);
    // One unit is one pixel of the target, with the origin at the bottom left.
    projection_ = Mat4::orthographic(0, static_cast<float>(width), 0, static_cast<float>(height), -1024, 1024);
    if (!glEnabled_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
}

void Renderer::popRenderTarget() {
    if (targets_.empty()) return;
    flush();
    // Copied, because pop_back destroys the stored entry.
    const Target target = targets_.back();
    targets_.pop_back();
    currentFramebuffer_ = target.framebuffer;
    setViewport(target.viewport[0], target.viewport[1], target.viewport[2], target.viewport[3]);
    projection_ = target.projection;
    if (!glEnabled_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, currentFramebuffer_);
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
}

// Attaches an existing texture as colour, plus a new depth buffer. width and height must be the
// texture's own, as ES 2 requires attachments of equal size. Any failure returns a default
// TextureTarget.
Renderer::TextureTarget Renderer::createTextureTarget(unsigned int textureName, int width, int height) {
    TextureTarget target;
    if (!glEnabled_ || !textureName) return target;
    flush();
    GLuint fbo = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureName, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // The status was read while the new framebuffer was bound; restoring the former one here
    // covers both ways out.
    glBindFramebuffer(GL_FRAMEBUFFER, currentFramebuffer_);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log(LogSeverity::Error, "Render texture framebuffer incomplete: 0x%x", status);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &depth);
        return target;
    }
    target.framebuffer = fbo;
    target.depthBuffer = depth;
    return target;
}

void Renderer::deleteTextureTarget(const TextureTarget& target) {
    if (!glEnabled_) return;
    // Anything still queued for this framebuffer is drawn before it goes.
    flush();
    GLuint fbo = target.framebuffer, depth = target.depthBuffer;
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (depth) glDeleteRenderbuffers(1, &depth);
}

void Renderer::clear(const Color4F& color) {
    // Queued geometry belongs beneath the clear; left pending, it would be drawn on top.
    flush();
    if (!glEnabled_) return;
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
}

void Renderer::setDepthWrite(bool enabled) {
    // The mask applies when GL draws, so batches queued under the old setting go out first.
    flush();
    depthWrite_ = enabled;
    if (glEnabled_) glDepthMask(enabled ? GL_TRUE : GL_FALSE);
}

// Takes x and y from the bottom left, as GL does, and returns rows top to bottom. Flushing first
// puts queued geometry into the result. Without GL, or with an empty size, the image is invalid.
Image Renderer::readPixels(int x, int y, int width, int height) {
    flush();
    if (!glEnabled_ || width <= 0 || height <= 0) return Image();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    // RGBA rows are multiples of four bytes, so this alignment adds no padding and the buffer size
    // is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    Image image(width, height, std::move(pixels));
    image.flipVertically();  // GL rows run bottom to top
    return image;
}

// GLContext::destroy calls this when its current context goes away. Batches and cached binds refer
// to names that die with it, so both are discarded without drawing.
void Renderer::onContextRecreated() {
    ++contextGeneration_;
    dropPending();
    GLStateCache::invalidate();
}

}  // namespace engine
