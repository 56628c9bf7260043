#pragma once

#include "engine/base/Ref.h"

// Schedules one run of target->*selector on the engine's scheduler after `delaySeconds`
// (interval 0, no repeat, not paused). Engine thread only. The scheduler keeps the target
// alive until it ran; a command object made with new gives up its own reference in execute().
void scheduleAfterDelay(engine::SEL_SCHEDULE selector, engine::Ref* target, float delaySeconds);
