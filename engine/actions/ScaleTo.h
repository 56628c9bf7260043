/*
 * Keeps start, end and delta for each axis, shared with subclasses.
 */
#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Scales the target to a factor over the duration.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* copy() const override;

protected:
    // What create() was given; a subclass may read these as something other than absolute scales.
    float endX_ = 1.0f, endY_ = 1.0f;
    float startX_ = 1.0f, startY_ = 1.0f;
    // Set in startWithTarget() and read by update().
    float deltaX_ = 0.0f, deltaY_ = 0.0f;
};

}  // namespace engine
