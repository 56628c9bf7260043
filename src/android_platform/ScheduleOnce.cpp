#include "android_platform/ScheduleOnce.h"

#include "engine/core/Director.h"

void scheduleOnce(engine::SEL_SCHEDULE selector, engine::Ref* target) {
    // The scheduler has no lock and the engine thread may be walking it, so work from other
    // threads goes through the director's locked hand-off queue instead.
    engine::Director::getInstance()->getHandOffQueue()->post(target, selector);
}
