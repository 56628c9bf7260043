#include "engine/render/Renderer.h"

#include <GLES2/gl2.h>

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
    batch_.reserve(6 * 1024);
}

void Renderer::setGlEnabled(bool enabled) {
    if (enabled == glEnabled_) return;
    batch_.clear();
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
    projections_.clear();
    depthWrite_ = true;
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

void Renderer::loadMatrix(const Mat4& matrix) {
    modelView_.back() = matrix;
}

void Renderer::pushProjection(const Mat4& projection) {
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

void Renderer::beginBatch(Texture2D* texture, GLProgram* program, const BlendFunc& blend) {
    if (batchTexture_.get() == texture && batchProgram_.get() == program && batchBlend_ == blend) return;
    flush();
    batchTexture_ = texture;
    batchProgram_ = program;
    batchBlend_ = blend;
}

void Renderer::appendVertices(const Vertex* vertices, std::size_t count) {
    if (batch_.size() + count > kMaxBatchVertices) flush();
    const Mat4& mv = modelView_.back();
    for (std::size_t i = 0; i < count; ++i) {
        Vertex v = vertices[i];
        float out[3];
        mv.transformPoint(v.x, v.y, v.z, out);
        v.x = out[0];
        v.y = out[1];
        v.z = out[2];
        batch_.push_back(v);
    }
}

void Renderer::drawQuad(const Quad& quad, Texture2D* texture, GLProgram* program, const BlendFunc& blend) {
    beginBatch(texture, program, blend);
    const Vertex triangles[6] = {quad.bl, quad.br, quad.tl, quad.tl, quad.br, quad.tr};
    appendVertices(triangles, 6);
}

void Renderer::drawTriangles(const Vertex* vertices, std::size_t count, Texture2D* texture, GLProgram* program,
                             const BlendFunc& blend) {
    if (!vertices || count < 3) return;
    beginBatch(texture, program, blend);
    appendVertices(vertices, count - count % 3);
}

void Renderer::flush() {
    if (batch_.empty()) return;
    if (glEnabled_ && batchProgram_) issueDraw();
    ++stats_.drawCalls;
    stats_.vertices += static_cast<unsigned int>(batch_.size());
    batch_.clear();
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
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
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
    depthWrite_ = enabled;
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
    batch_.clear();
    batchTexture_.reset();
    batchProgram_.reset();
    GLStateCache::invalidate();
}

}  // namespace engine
