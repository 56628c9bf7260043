/*
 * Builds a fade that ends at opacity 255, keeping only the duration to make its copy or its
 * reverse.
 */
#include "engine/actions/FadeIn.h"

#include "engine/actions/FadeOut.h"

namespace engine {

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn();
    action->initWithDuration(duration, 255);
    return static_cast<FadeIn*>(action->autorelease());
}

FadeIn* FadeIn::copy() const {
    return create(duration_);
}

FadeTo* FadeIn::reverse() const {
    return FadeOut::create(duration_);
}

}  // namespace engine
