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
// Each posting thread appends to a lane of its own without a lock or a shared counter, so
// producers on different cores need not touch the same cache line: a post writes its call into
// the lane's current block and publishes the lane's count. The order across lanes comes from a
// stamp on each call, by default the machine's monotonic counter read in order with the
// thread's earlier work, which the drain merges by (see drain() in the source for why that keeps
// causally ordered posts in order). A drain with nothing new to run reads each lane's count and
// takes no lock.
class HandOffQueue {
public:
    // What orders posts across threads. The machine's counter shares no cache line between
    // producers, but is sound only where it is one for all cores and ticks faster than one
    // thread can see another's work; elsewhere one ticket counter, taken with every post, does.
    enum class Stamps { machineCounter, sharedTicket };
    // The machine's counter where the kernel keeps its own clock on it (it then keeps the cores'
    // counters in step), the ticket elsewhere.
    static Stamps bestStampsHere();

    explicit HandOffQueue(Stamps stamps = bestStampsHere());
    ~HandOffQueue();
    HandOffQueue(const HandOffQueue&) = delete;
    HandOffQueue& operator=(const HandOffQueue&) = delete;

    void post(Ref* target, SEL_SCHEDULE selector);
    // Runs everything posted before the call; work posted meanwhile waits for the next drain.
    // Engine thread only.
    std::size_t drain(float dt);
    // Posts not yet run.
    std::size_t pending() const;

private:
    struct Call {
        std::uint64_t stamp;
        Ref* target;
        SEL_SCHEDULE selector;
    };
    // Calls are kept in blocks, never in one growing array: a lane that fills while the engine
    // thread waits for a core would otherwise spend its time copying itself into ever larger
    // arrays. `next` is written before the count that covers the next block's first call is
    // published, and read only after that count has been seen, so it needs no atomic of its own.
    static constexpr std::size_t kBlockCalls = 256;
    struct Block {
        Block* next = nullptr;
        Call calls[kBlockCalls];
    };
    // A lane blocks the drain has finished go back to the lane's thread for reuse, up to this
    // many blocks per lane in all; beyond that they are freed.
    static constexpr std::uint64_t kBlocksKept = 64;

    // One producer (its thread) and one consumer (the engine thread). Each side's data sits on
    // cache lines of its own, so that the drain reading one lane does not slow the others.
    struct Lane {
        Lane();
        ~Lane();
        // The posting thread's.
        alignas(64) Block* tail;
        std::size_t tailIndex = 0;
        Block* reusable = nullptr;  // blocks taken back from `returned`, a list through `next`
        std::atomic<std::uint64_t> posted{0};
        std::atomic<std::uint64_t> blocksMade{1};
        std::atomic<bool> threadEnded{false};
        std::atomic<bool> queueGone{false};
        // The engine thread's.
        alignas(64) Block* head;
        std::size_t headIndex = 0;
        std::atomic<std::uint64_t> ran{0};  // atomic for pending() only
        std::uint64_t blocksFreed = 0;
        // Finished blocks on their way back to the posting thread: a list through `next`, pushed
        // by the engine thread and taken whole by the posting thread.
        alignas(64) std::atomic<Block*> returned{nullptr};
    };
    // Where a drain stands in one lane: the calls it may still run there.
    struct Cursor {
        Lane* lane;
        std::uint64_t remaining;
        const Call& head() const { return lane->head->calls[lane->headIndex]; }
    };

    Lane& laneOfThisThread();
    Lane& registeredLaneOfThisThread();
    std::shared_ptr<Lane> addLane();
    static Block* blockForPosts(Lane& lane);
    static void finishBlock(Lane& lane, Block* block);
    static void enterNextBlockIfDone(Lane& lane);
    static void popHead(Cursor& cursor);
    void takeNewLanes();
    // Fills cursors_ with every lane's published calls; false when there are none.
    bool snapshotLanes();
    // Runs the snapshotted calls stamped before `cutoff`, merged by stamp.
    std::size_t runMerged(float dt, std::uint64_t cutoff);
    void dropEndedLanes();

    std::uint64_t stampOfPost();
    std::uint64_t cutoffOfDrain() const;

    const std::uint64_t id_;
    const bool machineCounter_;
    alignas(64) std::atomic<std::uint64_t> nextTicket_{0};
    // Every lane, for pending() and the destructor; lanes come and go under the lock.
    mutable std::mutex lanesMutex_;
    std::vector<std::shared_ptr<Lane>> lanes_;
    std::vector<std::shared_ptr<Lane>> newLanes_;  // added since the drain last looked
    alignas(64) std::atomic<bool> lanesAdded_{false};
    // Engine thread only.
    alignas(64) std::vector<std::shared_ptr<Lane>> drainLanes_;
    std::vector<Cursor> cursors_;
    bool draining_ = false;
};

}  // namespace engine
