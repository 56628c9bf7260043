#include "engine/core/HandOffQueue.h"

namespace engine {

void HandOffQueue::post(Ref* target, SEL_SCHEDULE selector) {
    if (!target || !selector) return;
    std::lock_guard<std::mutex> lock(mutex_);
    incoming_.push_back(Call{target, selector});
}

std::size_t HandOffQueue::drain(float dt) {
    // A call that drains again (a nested frame) would pull the batch out from under this walk.
    if (draining_) return 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (incoming_.empty()) return 0;
        running_.swap(incoming_);
    }
    draining_ = true;
    const std::size_t count = running_.size();
    for (const Call& call : running_) {
        (call.target->*call.selector)(dt);
    }
    running_.clear();
    draining_ = false;
    return count;
}

std::size_t HandOffQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return incoming_.size();
}

}  // namespace engine
