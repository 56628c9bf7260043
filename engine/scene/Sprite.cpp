/*
 * Keeps a textured quad in step with a sprite's state and hands it to the renderer. The factories
 * run one of the init methods, which all end in the three-argument initWithTexture(); that sets
 * defaults and calls setTextureRect(). From there three helpers each derive one part of quad_:
 * texture coordinates, corner positions and corner colours. Setters store their value first and
 * then rerun only the helpers that depend on it, so draw() has nothing left to compute.
 */
#include "engine/scene/Sprite.h"

#include <cstdio>

#include "engine/render/Renderer.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

namespace {
// Shared tail of the factories: the new sprite is released and null returned when init fails,
// otherwise it goes to the autorelease pool, so a caller that wants to keep it must retain it.
template <typename Init>
Sprite* makeSprite(Init init) {
    auto* sprite = new Sprite();
    if (!init(sprite)) {
        sprite->release();
        return nullptr;
    }
    return static_cast<Sprite*>(sprite->autorelease());
}
}  // namespace

Sprite* Sprite::create() {
    return makeSprite([](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& file) {
    return makeSprite([&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return makeSprite([&](Sprite* s) { return s->initWithFile(file, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return makeSprite([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return makeSprite([&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

Sprite::Sprite() {
    anchorPoint_ = Point(0.5f, 0.5f);
}

bool Sprite::init() {
    // Succeeds without a texture: the sprite has zero size and draw() skips it until it is given
    // one.
    return initWithTexture(nullptr, Rect());
}

bool Sprite::initWithTexture(Texture2D* texture) {
    // The whole-texture form needs the texture's size, so unlike the forms that take a rectangle
    // it refuses null.
    if (!texture) return false;
    return initWithTexture(texture, Rect(Point(), texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false);
}

// Resets a sprite completely, so it can also be run on one already in use. Flips, colour, offset
// and texture must be in place before setTextureRect(), which builds the quad from them.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    setAnchorPoint(Point(0.5f, 0.5f));
    flipX_ = flipY_ = false;
    color_ = Color3B(255, 255, 255);
    opacity_ = 255;
    opacityModifyRGB_ = true;
    blend_ = BlendFunc::premultiplied();
    offsetPosition_ = unflippedOffset_ = Point();
    setShaderProgram(ShaderCache::getInstance()->programForKey(ShaderCache::kPositionTextureColor));
    texture_ = texture;
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    return texture && initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    // initWithTexture() treated the frame as untrimmed with no offset; this second pass puts in
    // the frame's offset and original size.
    setDisplayFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    // A null from the cache is passed on and refused there, so createWithSpriteFrameName() returns
    // null too.
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->spriteFrameByName(name));
}

std::string Sprite::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<Sprite | Tag = %d>", tag_);
    return text;
}

void Sprite::setTexture(Texture2D* texture) {
    // Swaps only the pointer. Texture coordinates are fractions of the texture's size, and they
    // stay as they were until the rectangle or a flip is set.
    texture_ = texture;
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

// rect gives the size as seen upright, even when the frame lies rotated in the sheet.
// untrimmedSize becomes the content size, so anchoring and layout act as if the transparent border
// were still there.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rectRotated_ = rotated;
    setContentSize(untrimmedSize);
    rect_ = rect;
    updateTextureCoords();
    updateQuadPositions();
    updateColor();
}

// Centres the trimmed rectangle in the content size, then shifts it by the offset. For content 100
// x 80, rectangle 60 x 40 and offset (5, -10), the quad starts at (5 + 20, -10 + 20) = (25, 10)
// and ends at (85, 50). flipX_ negates the offset, so it runs from 15 to 75, the mirror image
// about the centre at 50.
void Sprite::updateQuadPositions() {
    Point offset = unflippedOffset_;
    if (flipX_) offset.x = -offset.x;
    if (flipY_) offset.y = -offset.y;
    offsetPosition_.x = offset.x + (contentSize_.width - rect_.size.width) * 0.5f;
    offsetPosition_.y = offset.y + (contentSize_.height - rect_.size.height) * 0.5f;
    const float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
    const float x2 = x1 + rect_.size.width, y2 = y1 + rect_.size.height;
    quad_.bl.x = x1;
    quad_.bl.y = y1;
    quad_.br.x = x2;
    quad_.br.y = y1;
    quad_.tl.x = x1;
    quad_.tl.y = y2;
    quad_.tr.x = x2;
    quad_.tr.y = y2;
}

void Sprite::updateTextureCoords() {
    if (!texture_) return;
    const float w = static_cast<float>(texture_->getPixelsWide());
    const float h = static_cast<float>(texture_->getPixelsHigh());
    // Guards the divisions below; the old coordinates stay in place.
    if (w <= 0 || h <= 0) return;
    const Rect& r = rect_;
    if (rectRotated_) {
        // Packed sheets store such frames turned a quarter clockwise.
        float left = r.origin.x / w, right = (r.origin.x + r.size.height) / w;
        // In the sheet the frame takes up height across and width down. A rectangle at (10, 20) of
        // 60 x 40 in a 200 x 100 texture gives u from 0.05 to 0.25 and v from 0.2 to 0.8.
        float top = r.origin.y / h, bottom = (r.origin.y + r.size.width) / h;
        // The sprite's horizontal axis runs along v here, so flipping X swaps top and bottom, the
        // reverse of the upright case.
        if (flipX_) std::swap(top, bottom);
        if (flipY_) std::swap(left, right);
        quad_.bl.u = left;
        quad_.bl.v = top;
        quad_.br.u = left;
        quad_.br.v = bottom;
        quad_.tl.u = right;
        quad_.tl.v = top;
        quad_.tr.u = right;
        quad_.tr.v = bottom;
        return;
    }
    float left = r.origin.x / w, right = (r.origin.x + r.size.width) / w;
    float top = r.origin.y / h, bottom = (r.origin.y + r.size.height) / h;
    if (flipX_) std::swap(left, right);
    if (flipY_) std::swap(top, bottom);
    quad_.bl.u = left;
    // v grows downwards in the texture while y grows upwards in the node, so the bottom corners
    // take the larger v.
    quad_.bl.v = bottom;
    quad_.br.u = right;
    quad_.br.v = bottom;
    quad_.tl.u = left;
    quad_.tl.v = top;
    quad_.tr.u = right;
    quad_.tr.v = top;
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Offset and texture go first, since setTextureRect() reads both while rebuilding the quad.
    unflippedOffset_ = frame->getOffset();
    if (frame->getTexture() != texture_.get()) setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Matches on texture and rectangle alone; two frames with the same pixels but different
    // offsets count as the same.
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_;
}

void Sprite::setFlipX(bool flip) {
    if (flip == flipX_) return;
    flipX_ = flip;
    // A flip mirrors the picture through the coordinates and the trimmed border through the
    // positions, so both are rebuilt; colours do not depend on it.
    updateTextureCoords();
    updateQuadPositions();
}

void Sprite::setFlipY(bool flip) {
    if (flip == flipY_) return;
    flipY_ = flip;
    updateTextureCoords();
    updateQuadPositions();
}

void Sprite::updateColor() {
    Color4B c(color_.r, color_.g, color_.b, opacity_);
    if (opacityModifyRGB_) {
        // Colour (200, 100, 50) at opacity 128 becomes (100, 50, 25), rounded down. The product is
        // computed as int and so does not overflow, and color_ keeps the full value, so fading out
        // and back in loses nothing.
        c.r = static_cast<std::uint8_t>(c.r * opacity_ / 255);
        c.g = static_cast<std::uint8_t>(c.g * opacity_ / 255);
        c.b = static_cast<std::uint8_t>(c.b * opacity_ / 255);
    }
    quad_.bl.color = quad_.br.color = quad_.tl.color = quad_.tr.color = c;
}

void Sprite::setColor(const Color3B& color) {
    color_ = color;
    updateColor();
}

void Sprite::setOpacity(std::uint8_t opacity) {
    opacity_ = opacity;
    updateColor();
}

void Sprite::setOpacityModifyRGB(bool modify) {
    opacityModifyRGB_ = modify;
    updateColor();
}

Color4B Sprite::getVertexColor(int corner) const {
    switch (corner) {
        case kBottomLeft: return quad_.bl.color;
        case kBottomRight: return quad_.br.color;
        case kTopLeft: return quad_.tl.color;
        case kTopRight: return quad_.tr.color;
        default: return Color4B();
    }
}

// The colour is stored as given, not multiplied by opacity. It lasts until updateColor() next
// runs, which setTextureRect() and setDisplayFrame() also cause. An unknown corner is ignored.
void Sprite::setVertexColor(int corner, const Color4B& color) {
    switch (corner) {
        case kBottomLeft: quad_.bl.color = color; break;
        case kBottomRight: quad_.br.color = color; break;
        case kTopLeft: quad_.tl.color = color; break;
        case kTopRight: quad_.tr.color = color; break;
        default: break;
    }
}

void Sprite::draw() {
    if (!texture_) return;
    Renderer::getInstance()->drawQuad(quad_, texture_.get(), getShaderProgram(), blend_);
}

}  // namespace engine
