#pragma once

// The engine-thread hand-off of the platform layer; until that layer is part of the build,
// the same call made straight on the director's locked hand-off queue.
#if __has_include("android_platform/ScheduleOnce.h")
#include "android_platform/ScheduleOnce.h"
#else
#include "engine/core/Director.h"

inline void scheduleOnce(engine::SEL_SCHEDULE selector, engine::Ref* target) {
    engine::Director::getInstance()->getHandOffQueue()->post(target, selector);
}
#endif
