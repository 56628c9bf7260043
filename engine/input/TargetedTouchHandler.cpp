/*
 * Keeps a handler's list of claimed touches free of nulls and duplicates, matching touches by
 * address.
 */
#include "engine/input/TargetedTouchHandler.h"

#include <algorithm>

namespace engine {

bool TargetedTouchHandler::hasClaimed(const Touch* touch) const {
    return std::any_of(claimed_.begin(), claimed_.end(), [touch](const RefPtr<Touch>& t) { return t.get() == touch; });
}

void TargetedTouchHandler::claim(Touch* touch) {
    if (touch && !hasClaimed(touch)) claimed_.emplace_back(touch);
}

// Drops the handler's reference, so a caller that still needs the touch must hold one itself. A
// touch that was not claimed changes nothing.
void TargetedTouchHandler::unclaim(const Touch* touch) {
    claimed_.erase(std::remove_if(claimed_.begin(), claimed_.end(),
                                  [touch](const RefPtr<Touch>& t) { return t.get() == touch; }),
                   claimed_.end());
}

}  // namespace engine
