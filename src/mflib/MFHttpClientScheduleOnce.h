#pragma once

#include "engine/core/Director.h"

// The engine-thread hand-off the HTTP client's completions take: the director's locked
// hand-off queue, the same one the JNI layer's scheduleOnce posts to.
inline void scheduleHttpCompletion(engine::SEL_SCHEDULE selector, engine::Ref* target) {
    engine::Director::getInstance()->getHandOffQueue()->post(target, selector);
}
