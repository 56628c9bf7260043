/*
 * Fades to opacity 0 through FadeTo; copy and reverse pass on only the duration, so they carry no
 * running progress.
 */
#include "engine/actions/FadeOut.h"

#include "engine/actions/FadeIn.h"

namespace engine {

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut();
    action->initWithDuration(duration, 0);
    return static_cast<FadeOut*>(action->autorelease());
}

FadeOut* FadeOut::copy() const {
    return create(duration_);
}

FadeTo* FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

}  // namespace engine
