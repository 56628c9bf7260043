/*
 * Bundles a texture reference with the data needed to show one packed image. Both create overloads
 * and copy() end in initWithTexture, which refuses a null texture.
 */
#include "engine/scene/SpriteFrame.h"

namespace engine {

// Describes an upright, untrimmed image: the original size equals the rectangle's, so a sprite
// showing it gets no trim shift.
SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return create(texture, rect, false, Point(), rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                                 const Size& originalSize) {
    auto* frame = new SpriteFrame();
    if (!frame->initWithTexture(texture, rect, rotated, offset, originalSize)) {
        frame->release();
        return nullptr;
    }
    return static_cast<SpriteFrame*>(frame->autorelease());
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                                  const Size& originalSize) {
    if (!texture) return false;
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

// The new frame shares the texture; only the description is duplicated.
SpriteFrame* SpriteFrame::copy() const {
    return create(texture_.get(), rect_, rotated_, offset_, originalSize_);
}

}  // namespace engine
