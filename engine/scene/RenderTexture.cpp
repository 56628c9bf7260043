/*
 * Gives the scene a texture that can be drawn into and then shown like any other node.
 * Initialisation makes only the texture and a sprite over it; the framebuffer is made on demand by
 * begin() or newImage(), and again when the renderer reports another context generation. begin()
 * and end() push and pop the renderer's target, so other targets pushed in between must be popped
 * before end(). Reading pixels and saving to PNG push the same framebuffer for themselves.
 */
#include "engine/scene/RenderTexture.h"

#include <cstdio>

#include "engine/render/Renderer.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
    auto* texture = new RenderTexture();
    if (!texture->initWithWidthAndHeight(width, height)) {
        texture->release();
        return nullptr;
    }
    return static_cast<RenderTexture*>(texture->autorelease());
}

RenderTexture::~RenderTexture() {
    releaseFramebuffer();
}

bool RenderTexture::initWithWidthAndHeight(int width, int height) {
    auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
    if (!texture->initEmpty(width, height)) return false;
    texture_ = texture;
    sprite_ = Sprite::createWithTexture(texture_.get());
    // GL rows run bottom to top, so the picture is upside down as a texture.
    sprite_->setFlipY(true);
    setContentSize(texture_->getContentSize());
    return true;
}

std::string RenderTexture::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<RenderTexture | Tag = %d>", tag_);
    return text;
}

bool RenderTexture::ensureFramebuffer() {
    Renderer* renderer = Renderer::getInstance();
    if (!renderer->isGlEnabled()) return false;
    // A non-zero name counts only together with the generation it was made in; a name from a lost
    // context may mean nothing, or something else, in the new one.
    if (framebuffer_ && generation_ == renderer->getContextGeneration()) return true;
    // A new context: the old names are gone with it.
    framebuffer_ = depthBuffer_ = 0;
    generation_ = renderer->getContextGeneration();
    const Renderer::TextureTarget target = renderer->createTextureTarget(texture_->getName(), texture_->getPixelsWide(),
                                                                         texture_->getPixelsHigh());
    framebuffer_ = target.framebuffer;
    depthBuffer_ = target.depthBuffer;
    return framebuffer_ != 0;
}

void RenderTexture::releaseFramebuffer() {
    Renderer* renderer = Renderer::getInstance();
    // Names from an earlier generation are dropped without a delete call, because the same number
    // could now belong to another object.
    if (framebuffer_ && generation_ == renderer->getContextGeneration()) {
        renderer->deleteTextureTarget(Renderer::TextureTarget{framebuffer_, depthBuffer_});
    }
    framebuffer_ = depthBuffer_ = 0;
}

void RenderTexture::begin() {
    // A second begin() pushes nothing, so a single end() still leaves the renderer's target stack
    // balanced.
    if (began_) return;
    began_ = true;
    // Without a context the drawing is still walked, and goes nowhere.
    ensureFramebuffer();
    Renderer::getInstance()->pushRenderTarget(framebuffer_, texture_->getPixelsWide(), texture_->getPixelsHigh());
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    Renderer::getInstance()->clear(Color4F(r, g, b, a));
}

void RenderTexture::end() {
    if (!began_) return;
    began_ = false;
    Renderer::getInstance()->popRenderTarget();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

Image RenderTexture::newImage() {
    // Leaves began_ alone and pushes its own target, so no begin() is needed before reading.
    if (!ensureFramebuffer()) return Image();
    Renderer* renderer = Renderer::getInstance();
    renderer->pushRenderTarget(framebuffer_, texture_->getPixelsWide(), texture_->getPixelsHigh());
    Image image = renderer->readPixels(0, 0, texture_->getPixelsWide(), texture_->getPixelsHigh());
    renderer->popRenderTarget();
    return image;
}

bool RenderTexture::saveToFile(const std::string& path) {
    const Image image = newImage();
    return image.isValid() && image.saveToPng(path);
}

void RenderTexture::visit() {
    if (!isVisible()) return;
    Renderer* renderer = Renderer::getInstance();
    renderer->countVisibleNode();
    renderer->pushMatrix();
    // Multiplied after the push, so the popMatrix() at the end gives the siblings back the
    // parent's matrix.
    renderer->multiplyMatrix(Mat4::fromAffine(nodeToParentTransform()));
    // The sprite is held apart from the children, so it has to be visited by hand. It comes first,
    // inside this node's matrix, which puts the children on top of the picture.
    sprite_->visit();
    draw();
    sortAllChildren();
    visitChildrenBelow();
    visitChildrenAbove();
    renderer->popMatrix();
}

}  // namespace engine
