/*
 * Keeps RGBA pixels on the CPU side and turns them into a GL texture the first time its name is
 * asked for. The init methods only record size and pixels, getName() triggers upload(), and
 * upload() creates the GL object, sets its sampling and may drop the pixels. Every object
 * registers itself in one shared set, which the reload and the byte count walk.
 */
#include "engine/render/Texture2D.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <set>

#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Allocated once and never destroyed, so a texture that dies during static destruction can still
// remove itself.
std::set<Texture2D*>& liveTextures() {
    static auto* textures = new std::set<Texture2D*>();
    return *textures;
}
}  // namespace

Texture2D::Texture2D() {
    liveTextures().insert(this);
}

Texture2D::~Texture2D() {
    liveTextures().erase(this);
    if (name_ && Renderer::getInstance()->isGlEnabled()) GLStateCache::deleteTexture(name_);
}

bool Texture2D::initWithImage(Image image, bool premultiplied) {
    if (!image.isValid()) return false;
    if (!premultiplied) image.premultiplyAlpha();
    width_ = image.getWidth();
    height_ = image.getHeight();
    pixels_ = std::move(image.data());
    renderTarget_ = false;
    return true;
}

// Blocks that reach outside the texture, or whose data is not exactly w * h * 4 bytes, are refused
// whole. So are textures with a source file, since upload() drops their pixels and a reload reads
// the file again.
bool Texture2D::updateRegion(int x, int y, int w, int h, const std::vector<std::uint8_t>& rgba) {
    const bool inside = x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= width_ && y + h <= height_;
    if (!inside || renderTarget_ || !sourcePath_.empty() || rgba.size() != static_cast<std::size_t>(w) * h * 4) {
        return false;
    }
    if (pixels_.size() != static_cast<std::size_t>(width_) * height_ * 4) return false;
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    for (int r = 0; r < h; ++r) {
        // The kept pixels change first, so a later upload carries the block too. With width 8 and
        // a block at (2, 3), row r = 1 starts at byte (4 * 8 + 2) * 4 = 136.
        std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(r * row), row,
                    pixels_.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(y + r) * width_ + x) * 4));
    }
    if (name_ && Renderer::getInstance()->isGlEnabled()) {
        GLStateCache::bindTexture2D(name_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    return true;
}

bool Texture2D::initEmpty(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    pixels_.clear();
    renderTarget_ = true;
    return true;
}

unsigned int Texture2D::getName() {
    if (!name_ && Renderer::getInstance()->isGlEnabled()) upload();
    return name_;
}

void Texture2D::upload() {
    // A file texture reaches this after a lost context, its pixels having been freed by the
    // earlier upload.
    if (!renderTarget_ && pixels_.empty() && !sourcePath_.empty()) {
        Image image;
        if (image.initWithFile(sourcePath_)) {
            image.premultiplyAlpha();
            pixels_ = std::move(image.data());
        }
    }
    // name_ stays 0 here, so the next getName() tries again.
    if (!renderTarget_ && pixels_.empty()) return;
    GLuint name = 0;
    glGenTextures(1, &name);
    name_ = name;
    GLStateCache::bindTexture2D(name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 renderTarget_ ? nullptr : pixels_.data());
    // OpenGL ES 2 samples textures whose sides are not powers of two only with clamped edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    applyFilter();
    if (renderTarget_) {
        // A cleared target, not whatever memory the driver hands out.
        std::vector<std::uint8_t> zeros(static_cast<std::size_t>(width_) * height_ * 4, 0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
    }
    // Swapping with an empty vector gives the memory back, which clear() would not.
    if (!sourcePath_.empty()) std::vector<std::uint8_t>().swap(pixels_);
}

void Texture2D::applyFilter() {
    // Before the upload only aliased_ is kept; upload() calls this again once there is a name.
    if (!name_) return;
    GLStateCache::bindTexture2D(name_);
    const GLint filter = aliased_ ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

void Texture2D::setAliasTexParameters() {
    aliased_ = true;
    if (Renderer::getInstance()->isGlEnabled()) applyFilter();
}

void Texture2D::setAntiAliasTexParameters() {
    aliased_ = false;
    if (Renderer::getInstance()->isGlEnabled()) applyFilter();
}

void Texture2D::reloadAll() {
    // The names died with the old context.
    for (Texture2D* texture : liveTextures()) texture->name_ = 0;
    if (!Renderer::getInstance()->isGlEnabled()) return;
    for (Texture2D* texture : liveTextures()) texture->upload();
}

// An uploaded 256 x 128 texture counts 256 * 128 * 4 = 131072 bytes.
std::size_t Texture2D::uploadedBytes() {
    std::size_t bytes = 0;
    for (const Texture2D* texture : liveTextures()) {
        if (texture->name_) bytes += static_cast<std::size_t>(texture->width_) * texture->height_ * 4;
    }
    return bytes;
}

std::size_t Texture2D::liveCount() {
    return liveTextures().size();
}

}  // namespace engine
