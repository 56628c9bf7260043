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
constexpr std::size_t kMaxBatchVertices = 65535;
}

Renderer* Renderer::getInstance() {
    static Renderer* renderer = new Renderer();
    return renderer;
}

Renderer::Renderer() {
    modelView_.push_back(Mat4::identity());
    batch_.resize(6 * 1024);
}

void Renderer::setGlEnabled(bool enabled) {
    if (enabled == glEnabled_) return;
    batchCount_ = 0;
    batchTexture_.reset();
    batchProgram_.reset();
    glEnabled_ = enabled;
    GLStateCache::invalidate();
}

void Renderer::setViewport(int x, int y, int width, int height) {
    viewport_[0] = x;
    viewport_[1] = y;
    viewport_[2] = width;
    viewport_[3] = height;
}

void Renderer::beginFrame() {
    stats_ = Stats{};
    modelView_.assign(1, Mat4::identity());
    targets_.clear();
    currentFramebuffer_ = 0;
    if (!glEnabled_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::endFrame() {
    flush();
    lastStats_ = stats_;
}

void Renderer::pushMatrix() {
    modelView_.push_back(modelView_.back());
}

void Renderer::popMatrix() {
    if (modelView_.size() > 1) modelView_.pop_back();
}

void Renderer::multiplyMatrix(const Mat4& matrix) {
    modelView_.back() = modelView_.back() * matrix;
}

void Renderer::multiplyAffine(const AffineTransform& transform) {
    modelView_.back() = modelView_.back().timesAffine(transform);
}

void Renderer::loadMatrix(const Mat4& matrix) {
    modelView_.back() = matrix;
}

void Renderer::beginBatch(Texture2D* texture, GLProgram* program, const BlendFunc& blend) {
    if (batchTexture_.get() == texture && batchProgram_.get() == program && batchBlend_ == blend) return;
    flush();
    batchTexture_ = texture;
    batchProgram_ = program;
    batchBlend_ = blend;
}

Vertex* Renderer::claimVertices(std::size_t count) {
    if (batchCount_ + count > kMaxBatchVertices) flush();
    // The storage only grows, and is written in place: no per-vertex bookkeeping.
    if (batch_.size() < batchCount_ + count) batch_.resize(std::max(batch_.size() * 2, batchCount_ + count));
    Vertex* out = batch_.data() + batchCount_;
    batchCount_ += count;
    return out;
}

namespace {

// The model-view's rows for x, y and z, read once per submission rather than per vertex.
struct RowsOf {
    explicit RowsOf(const Mat4& mv) {
        for (int i = 0; i < 16; ++i) m[i] = mv.m[i];
    }
    void apply(Vertex& v) const {
        const float x = v.x, y = v.y, z = v.z;
        v.x = m[0] * x + m[4] * y + m[8] * z + m[12];
        v.y = m[1] * x + m[5] * y + m[9] * z + m[13];
        v.z = m[2] * x + m[6] * y + m[10] * z + m[14];
    }
    float m[16];
};

}  // namespace

void Renderer::appendVertices(const Vertex* vertices, std::size_t count) {
    const RowsOf rows(modelView_.back());
    Vertex* out = claimVertices(count);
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
    beginBatch(texture, program, blend);
    const RowsOf rows(modelView_.back());
    for (std::size_t q = 0; q < count; ++q) {
        Vertex* out = claimVertices(6);
        // Two triangles; the two shared corners are transformed once and copied.
        out[0] = quads[q].bl;
        out[1] = quads[q].br;
        out[2] = quads[q].tl;
        out[5] = quads[q].tr;
        rows.apply(out[0]);
        rows.apply(out[1]);
        rows.apply(out[2]);
        rows.apply(out[5]);
        out[3] = out[2];
        out[4] = out[1];
    }
}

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
    beginBatch(texture, program, blend);
    appendVertices(vertices, count - count % 3);
}

void Renderer::flush() {
    if (batchCount_ == 0) return;
    if (glEnabled_ && batchProgram_) issueDraw();
    ++stats_.drawCalls;
    stats_.vertices += static_cast<unsigned int>(batchCount_);
    batchCount_ = 0;
}

void Renderer::issueDraw() {
    GLProgram* program = batchProgram_.get();
    program->use();
    if (!program->isLinked()) return;
    program->setMvpMatrix(projection_);
    GLStateCache::bindTexture2D(batchTexture_ ? batchTexture_->getName() : 0);
    GLStateCache::blendFunc(batchBlend_.src, batchBlend_.dst);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    const auto* base = reinterpret_cast<const char*>(batch_.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(GLProgram::kAttribPosition);
    glEnableVertexAttribArray(GLProgram::kAttribColor);
    glEnableVertexAttribArray(GLProgram::kAttribTexCoord);
    glVertexAttribPointer(GLProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, base + offsetof(Vertex, x));
    glVertexAttribPointer(GLProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + offsetof(Vertex, color));
    glVertexAttribPointer(GLProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(Vertex, u));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batchCount_));
}

void Renderer::pushRenderTarget(unsigned int framebuffer, int width, int height) {
    flush();
    targets_.push_back(Target{currentFramebuffer_, {viewport_[0], viewport_[1], viewport_[2], viewport_[3]},
                              projection_});
    currentFramebuffer_ = framebuffer;
    setViewport(0, 0, width, height);
    projection_ = Mat4::orthographic(0, static_cast<float>(width), 0, static_cast<float>(height), -1024, 1024);
    if (!glEnabled_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
}

void Renderer::popRenderTarget() {
    if (targets_.empty()) return;
    flush();
    const Target target = targets_.back();
    targets_.pop_back();
    currentFramebuffer_ = target.framebuffer;
    setViewport(target.viewport[0], target.viewport[1], target.viewport[2], target.viewport[3]);
    projection_ = target.projection;
    if (!glEnabled_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, currentFramebuffer_);
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
}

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
    flush();
    GLuint fbo = target.framebuffer, depth = target.depthBuffer;
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (depth) glDeleteRenderbuffers(1, &depth);
}

void Renderer::clear(const Color4F& color) {
    flush();
    if (!glEnabled_) return;
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
}

void Renderer::setDepthWrite(bool enabled) {
    flush();
    if (glEnabled_) glDepthMask(enabled ? GL_TRUE : GL_FALSE);
}

Image Renderer::readPixels(int x, int y, int width, int height) {
    flush();
    if (!glEnabled_ || width <= 0 || height <= 0) return Image();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    Image image(width, height, std::move(pixels));
    image.flipVertically();  // GL rows run bottom to top
    return image;
}

void Renderer::onContextRecreated() {
    ++contextGeneration_;
    batchCount_ = 0;
    batchTexture_.reset();
    batchProgram_.reset();
    GLStateCache::invalidate();
}

}  // namespace engine
