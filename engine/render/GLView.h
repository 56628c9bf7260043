#pragma once

#include "engine/render/Geometry.h"

namespace engine {

enum class ResolutionPolicy {
    ExactFit,  // stretch the design to the frame
    NoBorder,  // scale uniformly to cover the frame; the overflow is cropped
    ShowAll,   // scale uniformly to fit inside the frame; bars where it does not cover
};

// The drawing surface as the engine sees it: the frame in pixels and the design resolution
// that scenes are laid out in, with the policy mapping one onto the other.
class GLView {
public:
    static GLView* getInstance();

    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The frame size until a design resolution is set.
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The design area in frame pixels, from the bottom-left (may exceed the frame).
    const Rect& getViewPortRect() const { return viewPort_; }
    // The part of the design area that is on screen, in design points.
    Size getVisibleSize() const;
    Point getVisibleOrigin() const;
    // A frame pixel (origin top-left, y down) to design points (origin top-left, y down).
    Point convertFrameToDesign(float x, float y) const;

private:
    GLView() = default;
    void update();

    Size frameSize_;
    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
    bool hasDesign_ = false;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    Rect viewPort_;
};

}  // namespace engine
