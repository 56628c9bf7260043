/*
 * Reuses ScaleTo's fields and update(), but treats the stored end values as factors of the scale
 * found at the start.
 */
#include "engine/actions/ScaleBy.h"

#include "engine/scene/Node.h"

namespace engine {

ScaleBy* ScaleBy::create(float duration, float factor) {
    return create(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    auto* action = new ScaleBy();
    action->initWithDuration(duration, factorX, factorY);
    return static_cast<ScaleBy*>(action->autorelease());
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // endX_ and endY_ hold the factors here.
    deltaX_ = startX_ * endX_ - startX_;
    // Replaces the delta the base class just set: from scale 2 with factor 1.5 it is 1, ending at
    // 3.
    deltaY_ = startY_ * endY_ - startY_;
}

ScaleBy* ScaleBy::copy() const {
    return create(duration_, endX_, endY_);
}

ScaleBy* ScaleBy::reverse() const {
    // A factor of 4 reverses to 0.25; zero has no inverse and stays zero.
    return create(duration_, endX_ != 0.0f ? 1.0f / endX_ : 0.0f, endY_ != 0.0f ? 1.0f / endY_ : 0.0f);
}

}  // namespace engine
