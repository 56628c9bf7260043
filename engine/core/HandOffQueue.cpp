#include "engine/core/HandOffQueue.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#else
#include <chrono>
#endif

#include "engine/base/ExceptionGuard.h"

namespace engine {

namespace {
// Queue ids are never reused, so a thread's cached lane cannot be mistaken for one of a later
// queue at the same address.
std::atomic<std::uint64_t> gNextQueueId{1};

// The machine's monotonic counter, read only once every earlier load of this thread has
// completed: whatever this thread has seen of another thread's work happened before the value.
// Elsewhere the steady clock reads the same kind of counter without a system call, but often at
// a few tens of megahertz: two posts that follow each other could get the same value, which is
// why it is never the default there.
std::uint64_t stampAfterEarlierWork() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_lfence();
    return __rdtsc();
#else
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// The same counter, read before any later load of this thread starts: every store that was
// visible before the value is seen by the loads that follow.
std::uint64_t stampBeforeLaterLoads() {
#if defined(__x86_64__) || defined(__i386__)
    const std::uint64_t stamp = __rdtsc();
    _mm_lfence();
    return stamp;
#else
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return static_cast<std::uint64_t>(stamp);
#endif
}
}  // namespace

HandOffQueue::Lane::Lane() : tail(new Block), head(tail) {}

HandOffQueue::Lane::~Lane() {
    auto freeList = [](Block* block) {
        while (block) delete std::exchange(block, block->next);
    };
    freeList(head);
    freeList(reusable);
    freeList(returned.load(std::memory_order_acquire));
}

HandOffQueue::Stamps HandOffQueue::bestStampsHere() {
#if defined(__x86_64__) || defined(__i386__)
    static const Stamps best = [] {
        std::ifstream file("/sys/devices/system/clocksource/clocksource0/current_clocksource");
        std::string source;
        return file >> source && source == "tsc" ? Stamps::machineCounter : Stamps::sharedTicket;
    }();
    return best;
#else
    return Stamps::sharedTicket;
#endif
}

HandOffQueue::HandOffQueue(Stamps stamps)
    : id_(gNextQueueId.fetch_add(1)), machineCounter_(stamps == Stamps::machineCounter) {}

HandOffQueue::~HandOffQueue() {
    std::lock_guard<std::mutex> lock(lanesMutex_);
    for (auto& lane : lanes_) lane->queueGone.store(true);
}

HandOffQueue::Lane& HandOffQueue::laneOfThisThread() {
    // The lane of the last queue this thread posted to, without the cost of a thread-local
    // object that has a destructor; the entries below keep that lane alive.
    thread_local std::uint64_t lastQueueId = 0;
    thread_local Lane* lastLane = nullptr;
    if (lastQueueId == id_) return *lastLane;
    Lane& lane = registeredLaneOfThisThread();
    lastQueueId = id_;
    lastLane = &lane;
    return lane;
}

HandOffQueue::Lane& HandOffQueue::registeredLaneOfThisThread() {
    struct Entry {
        std::uint64_t queueId;
        std::shared_ptr<Lane> lane;
    };
    // The lanes this thread posts to; at its exit they are marked, and the drain drops them
    // once they are empty.
    struct ThreadLanes {
        std::vector<Entry> entries;
        ~ThreadLanes() {
            for (auto& entry : entries) entry.lane->threadEnded.store(true, std::memory_order_release);
        }
    };
    thread_local ThreadLanes threadLanes;
    for (auto& entry : threadLanes.entries) {
        if (entry.queueId == id_) return *entry.lane;
    }
    auto& entries = threadLanes.entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const Entry& entry) { return entry.lane->queueGone.load(); }),
                  entries.end());
    entries.push_back(Entry{id_, addLane()});
    return *entries.back().lane;
}

std::shared_ptr<HandOffQueue::Lane> HandOffQueue::addLane() {
    auto lane = std::make_shared<Lane>();
    std::lock_guard<std::mutex> lock(lanesMutex_);
    lanes_.push_back(lane);
    newLanes_.push_back(lane);
    lanesAdded_.store(true, std::memory_order_release);
    return lane;
}

HandOffQueue::Block* HandOffQueue::blockForPosts(Lane& lane) {
    if (!lane.reusable) lane.reusable = lane.returned.exchange(nullptr, std::memory_order_acquire);
    if (Block* block = lane.reusable) {
        lane.reusable = std::exchange(block->next, nullptr);
        return block;
    }
    lane.blocksMade.store(lane.blocksMade.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return new Block;  // default-initialised: the calls are written before they are read
}

// A ticket is taken before the call is published, and every post that follows it takes a later
// one, so tickets order posts the way the machine's counter does, without ties.
std::uint64_t HandOffQueue::stampOfPost() {
    return machineCounter_ ? stampAfterEarlierWork() : nextTicket_.fetch_add(1, std::memory_order_acq_rel);
}

std::uint64_t HandOffQueue::cutoffOfDrain() const {
    return machineCounter_ ? stampBeforeLaterLoads() : nextTicket_.load(std::memory_order_acquire);
}

void HandOffQueue::post(Ref* target, SEL_SCHEDULE selector) {
    if (!target || !selector) return;
    Lane& lane = laneOfThisThread();
    const std::uint64_t stamp = stampOfPost();
    if (lane.tailIndex == kBlockCalls) {
        Block* block = blockForPosts(lane);
        lane.tail->next = block;
        lane.tail = block;
        lane.tailIndex = 0;
    }
    lane.tail->calls[lane.tailIndex++] = Call{stamp, target, selector};
    // Publishes the call (and a new block's link) to the drain.
    lane.posted.store(lane.posted.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void HandOffQueue::finishBlock(Lane& lane, Block* block) {
    if (lane.blocksMade.load(std::memory_order_relaxed) - lane.blocksFreed > kBlocksKept) {
        delete block;
        ++lane.blocksFreed;
        return;
    }
    block->next = lane.returned.load(std::memory_order_relaxed);
    while (!lane.returned.compare_exchange_weak(block->next, block, std::memory_order_release,
                                                std::memory_order_relaxed)) {
    }
}

void HandOffQueue::enterNextBlockIfDone(Lane& lane) {
    if (lane.headIndex < kBlockCalls) return;
    Block* finished = std::exchange(lane.head, lane.head->next);
    lane.headIndex = 0;
    finishBlock(lane, finished);
}

void HandOffQueue::popHead(Cursor& cursor) {
    Lane& lane = *cursor.lane;
    ++lane.headIndex;
    lane.ran.store(lane.ran.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // Only while the lane has a published call left: the link to its block is set by then.
    if (--cursor.remaining > 0) enterNextBlockIfDone(lane);
}

void HandOffQueue::takeNewLanes() {
    if (!lanesAdded_.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(lanesMutex_);
    lanesAdded_.store(false, std::memory_order_relaxed);
    for (auto& lane : newLanes_) drainLanes_.push_back(std::move(lane));
    newLanes_.clear();
}

// The empty check reads every lane's count rather than one flag that posts set: a post that found
// such a flag already set could have its own call still unpublished when the drain clears the
// flag and looks, and stay there unseen; only a full fence in every post would prevent that.
// The counts are the producers' own lines, read once a frame.
bool HandOffQueue::snapshotLanes() {
    cursors_.clear();
    for (auto& lane : drainLanes_) {
        const std::uint64_t posted = lane->posted.load(std::memory_order_acquire);
        const std::uint64_t ran = lane->ran.load(std::memory_order_relaxed);
        if (posted == ran) continue;
        enterNextBlockIfDone(*lane);
        cursors_.push_back(Cursor{lane.get(), posted - ran});
    }
    return !cursors_.empty();
}

std::size_t HandOffQueue::runMerged(float dt, std::uint64_t cutoff) {
    std::size_t count = 0;
    auto spent = [cutoff](const Cursor& cursor) { return cursor.remaining == 0 || cursor.head().stamp >= cutoff; };
    cursors_.erase(std::remove_if(cursors_.begin(), cursors_.end(), spent), cursors_.end());
    while (!cursors_.empty()) {
        // A handful of lanes: the one with the earliest next call runs until its stamps pass the
        // earliest of the others' (a thread posts in runs, so these stretches are long). Equal
        // stamps come only from posts that raced; `<=` lets them through in either order.
        std::size_t next = 0;
        for (std::size_t i = 1; i < cursors_.size(); ++i) {
            if (cursors_[i].head().stamp < cursors_[next].head().stamp) next = i;
        }
        std::uint64_t othersFirst = UINT64_MAX;
        for (std::size_t i = 0; i < cursors_.size(); ++i) {
            if (i != next) othersFirst = std::min(othersFirst, cursors_[i].head().stamp);
        }
        Cursor& cursor = cursors_[next];
        do {
            const Call call = cursor.head();
            popHead(cursor);
            guardBoundary("a hand-off command", [&call, dt] { (call.target->*call.selector)(dt); });
            ++count;
        } while (cursor.remaining > 0 && cursor.head().stamp <= othersFirst && cursor.head().stamp < cutoff);
        if (spent(cursor)) cursors_.erase(cursors_.begin() + static_cast<std::ptrdiff_t>(next));
    }
    return count;
}

void HandOffQueue::dropEndedLanes() {
    // The thread's end is read before the count, so the count is its last.
    auto endedAndEmpty = [](const std::shared_ptr<Lane>& lane) {
        return lane->threadEnded.load(std::memory_order_acquire) &&
               lane->posted.load(std::memory_order_acquire) == lane->ran.load(std::memory_order_relaxed);
    };
    const auto ended = std::stable_partition(drainLanes_.begin(), drainLanes_.end(),
                                             [&](const std::shared_ptr<Lane>& lane) { return !endedAndEmpty(lane); });
    if (ended == drainLanes_.end()) return;
    {
        std::lock_guard<std::mutex> lock(lanesMutex_);
        lanes_.erase(std::remove_if(lanes_.begin(), lanes_.end(),
                                    [&](const std::shared_ptr<Lane>& lane) {
                                        return std::find(ended, drainLanes_.end(), lane) != drainLanes_.end();
                                    }),
                     lanes_.end());
    }
    drainLanes_.erase(ended, drainLanes_.end());
}

// Why a post that follows another across threads never runs before it: say thread A posts x
// and B, having seen A's work after that, posts y. B read its stamp after that load completed,
// and A's publication of x was visible by then, so sy is later than the moment x became
// visible, and later than sx, which A read before publishing. The drain reads its cutoff T
// first and only then each lane's published count, so it sees every publication made before T,
// and it runs only calls stamped before T. If y runs, sy < T, so x was visible before T: the
// drain has x, and as sx < sy the merge runs x first. If x waits for a later drain, either
// sx >= T or x was published after T, and in both cases sy > T: y waits too. Tickets keep the
// same rules: y's is taken after x's publication was seen, and a drain whose cutoff is past y's
// has read the counter after y's increment, so it sees what y had seen, x among it.
std::size_t HandOffQueue::drain(float dt) {
    // A call that drains again (a nested frame) would pull the lanes out from under this walk.
    if (draining_) return 0;
    const std::uint64_t cutoff = cutoffOfDrain();
    // After the cutoff: a lane added before it may already hold a call stamped before it.
    takeNewLanes();
    if (!snapshotLanes()) {
        dropEndedLanes();
        // Nothing posted since the last drain: the thread gives up the rest of its time slice,
        // which on a shared core belongs to the threads that post.
        std::this_thread::yield();
        return 0;
    }
    draining_ = true;
    const std::size_t count = runMerged(dt, cutoff);
    draining_ = false;
    dropEndedLanes();
    return count;
}

std::size_t HandOffQueue::pending() const {
    std::lock_guard<std::mutex> lock(lanesMutex_);
    std::size_t count = 0;
    for (const auto& lane : lanes_) {
        // Run before posted: a call counted as run was posted by then.
        const std::uint64_t ran = lane->ran.load(std::memory_order_acquire);
        count += static_cast<std::size_t>(lane->posted.load(std::memory_order_acquire) - ran);
    }
    return count;
}

}  // namespace engine
