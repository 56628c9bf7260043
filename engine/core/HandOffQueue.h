#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Carries work from any thread to the engine thread: post() from anywhere, drain() on the
// engine thread runs each posted call once, in posting order. The queue does not retain the
// targets: whoever posts one keeps it alive until its call has run (command objects hold
// their own reference until they execute).
class HandOffQueue {
public:
    void post(Ref* target, SEL_SCHEDULE selector);
    // Runs everything posted before the call; work posted meanwhile waits for the next drain.
    std::size_t drain(float dt);
    std::size_t pending() const;

private:
    struct Call {
        Ref* target;
        SEL_SCHEDULE selector;
    };
    mutable std::mutex mutex_;
    std::vector<Call> incoming_;
    std::vector<Call> running_;  // kept between drains so its capacity is reused
    bool draining_ = false;      // engine thread only
};

}  // namespace engine
