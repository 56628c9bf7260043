/*
 * Turns a one-off delayed call into a scheduler entry with zero interval and repeat.
 */
#include "android_platform/DelayedCall.h"

#include "engine/core/Director.h"

void scheduleAfterDelay(engine::SEL_SCHEDULE selector, engine::Ref* target, float delaySeconds) {
    engine::Director::getInstance()->getScheduler()->schedule(selector, target, 0.0f, 0, delaySeconds, false);
}
