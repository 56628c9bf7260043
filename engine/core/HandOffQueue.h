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
// taken with every post, keeps the order across lanes. A drain with nothing new to run reads
// that counter only and takes no lock: on a busy single core the engine thread would otherwise
// spend its time slices locking every lane for nothing.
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
    // Calls are kept in blocks that are reused, never in one growing array: a lane that fills
    // while the engine thread waits for a core would otherwise spend its time copying itself
    // into ever larger arrays and touching fresh pages.
    static constexpr std::size_t kBlockCalls = 256;
    static constexpr std::size_t kSpareBlocksKept = 64;
    struct Block {
        std::size_t count = 0;
        Call calls[kBlockCalls];
    };
    using Blocks = std::vector<std::unique_ptr<Block>>;
    // Each on cache lines of its own, so that producers do not slow each other down through
    // data they never share.
    struct alignas(64) Lane {
        std::mutex mutex;
        Blocks filling;  // the posts since the last drain; under the lock
        Blocks spare;    // emptied blocks for the posts to reuse; under the lock
        // The calls of the drain that runs, taken from `filling` under the lock and given back
        // to `spare` at the next drain. Engine thread only.
        Blocks taken;
        std::atomic<bool> threadEnded{false};
        std::atomic<bool> queueGone{false};
    };
    // Where a drain stands in one lane's taken calls.
    struct Cursor {
        Lane* lane;
        std::size_t block;
        std::size_t index;
        const Call* current() const { return &lane->taken[block]->calls[index]; }
        bool advance();  // false past the last call
    };

    Lane& laneOfThisThread();
    std::shared_ptr<Lane> addLane();
    // Takes every lane's calls into batch_; false when there were none.
    bool collect();
    // Runs the batch in ticket order: each lane's calls are in that order already, so the
    // lanes are merged as they go rather than sorted.
    std::size_t runBatch(float dt);
    static void recycleTaken(Lane& lane);

    const std::uint64_t id_;
    alignas(64) std::atomic<std::uint64_t> nextTicket_{0};
    alignas(64) mutable std::mutex lanesMutex_;
    std::vector<std::shared_ptr<Lane>> lanes_;
    // Engine thread only.
    std::vector<std::shared_ptr<Lane>> batch_;
    std::vector<Cursor> cursors_;
    std::uint64_t collectedTickets_ = 0;  // posts taken so far
    bool draining_ = false;
};

}  // namespace engine
