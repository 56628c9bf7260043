#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Carries work from any thread to the engine thread: post() from anywhere, drain() on the
// engine thread runs each posted call once, in posting order. The queue does not retain the
// targets: whoever posts one keeps it alive until its call has run (command objects hold
// their own reference until they execute).
//
// Each posting thread appends to a lane of its own, so posts from different threads never wait
// for one another, only (briefly, once a frame) for the drain. A ticket from one counter,
// taken with every post, keeps the order across lanes.
class HandOffQueue {
public:
    HandOffQueue();
    ~HandOffQueue();
    HandOffQueue(const HandOffQueue&) = delete;
    HandOffQueue& operator=(const HandOffQueue&) = delete;

    void post(Ref* target, SEL_SCHEDULE selector);
    // Runs everything posted before the call; work posted meanwhile waits for the next drain.
    std::size_t drain(float dt);
    std::size_t pending() const;

private:
    struct Call {
        std::uint64_t ticket;
        Ref* target;
        SEL_SCHEDULE selector;
    };
    // Each on cache lines of its own, so that producers do not slow each other down through
    // data they never share.
    struct alignas(64) Lane {
        std::mutex mutex;
        std::vector<Call> calls;
        std::atomic<bool> threadEnded{false};
        std::atomic<bool> queueGone{false};
    };

    Lane& laneOfThisThread();
    std::shared_ptr<Lane> addLane();
    // Moves every lane's calls to running_, in ticket order.
    void collect();

    const std::uint64_t id_;
    alignas(64) std::atomic<std::uint64_t> nextTicket_{0};
    alignas(64) mutable std::mutex lanesMutex_;
    std::vector<std::shared_ptr<Lane>> lanes_;
    std::vector<Call> running_;  // kept between drains so its capacity is reused
    bool draining_ = false;      // engine thread only
};

}  // namespace engine
