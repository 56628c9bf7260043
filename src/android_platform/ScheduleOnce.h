#pragma once

#include "engine/base/Ref.h"

// Hands one call of target->*selector(dt) to the engine thread, from any thread. It runs once,
// in hand-off order, at the start of a coming frame; while the director is paused it waits.
// The target is not retained here: command objects hold their own reference until execute()
// autoreleases it.
void scheduleOnce(engine::SEL_SCHEDULE selector, engine::Ref* target);
