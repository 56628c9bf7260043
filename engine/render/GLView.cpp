/*
 * Maps a design resolution onto the frame. The setters run update(), which derives the scales and
 * a centred viewport that the visible area and the point conversion are computed from.
 */
#include "engine/render/GLView.h"

#include <algorithm>

namespace engine {

GLView* GLView::getInstance() {
    static GLView* view = new GLView();
    return view;
}

void GLView::setFrameSize(float width, float height) {
    frameSize_ = Size(width, height);
    // Until a design size is set, the design follows the frame, at scale 1.
    if (!hasDesign_) designSize_ = frameSize_;
    update();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) return;
    designSize_ = Size(width, height);
    policy_ = policy;
    hasDesign_ = true;
    update();
}

void GLView::update() {
    if (designSize_.width <= 0 || designSize_.height <= 0) {
        scaleX_ = scaleY_ = 1.0f;
        viewPort_ = Rect(0, 0, frameSize_.width, frameSize_.height);
        return;
    }
    scaleX_ = frameSize_.width / designSize_.width;
    scaleY_ = frameSize_.height / designSize_.height;
    // For a 1200x600 frame and a 600x400 design the scales are 2 and 1.5. NoBorder takes 2: a
    // 1200x800 viewport at (0, -100), cropped. ShowAll takes 1.5: 900x600 at (150, 0), with bars.
    // Other policies keep both scales and stretch.
    if (policy_ == ResolutionPolicy::NoBorder) {
        scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
    } else if (policy_ == ResolutionPolicy::ShowAll) {
        scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
    }
    const float width = designSize_.width * scaleX_;
    const float height = designSize_.height * scaleY_;
    viewPort_ = Rect((frameSize_.width - width) * 0.5f, (frameSize_.height - height) * 0.5f, width, height);
}

Size GLView::getVisibleSize() const {
    if (policy_ != ResolutionPolicy::NoBorder) return designSize_;
    return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
}

// With the same numbers under NoBorder, 600x300 of the design stays visible, so the origin is (0,
// (400 - 300) * 0.5) = (0, 50).
Point GLView::getVisibleOrigin() const {
    if (policy_ != ResolutionPolicy::NoBorder) return Point();
    const Size visible = getVisibleSize();
    return Point((designSize_.width - visible.width) * 0.5f, (designSize_.height - visible.height) * 0.5f);
}

// Takes off the viewport offset, then the scale; y keeps its direction. In the NoBorder example,
// frame (0, 0) gives y = (0 + 100) / 2 = 50, the edge of the visible area.
Point GLView::convertFrameToDesign(float x, float y) const {
    // The viewport is centred, so its top offset equals its bottom offset.
    return Point((x - viewPort_.origin.x) / scaleX_, (y - viewPort_.origin.y) / scaleY_);
}

}  // namespace engine
