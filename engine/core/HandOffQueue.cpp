#include "engine/core/HandOffQueue.h"

#include <algorithm>
#include <cstdint>
#include <thread>

#include "engine/base/ExceptionGuard.h"

namespace engine {

namespace {
// Queue ids are never reused, so a thread's cached lane cannot be mistaken for one of a later
// queue at the same address.
std::atomic<std::uint64_t> gNextQueueId{1};
}  // namespace

HandOffQueue::HandOffQueue() : id_(gNextQueueId.fetch_add(1)) {}

HandOffQueue::~HandOffQueue() {
    std::lock_guard<std::mutex> lock(lanesMutex_);
    for (auto& lane : lanes_) lane->queueGone.store(true);
}

HandOffQueue::Lane& HandOffQueue::laneOfThisThread() {
    struct Entry {
        std::uint64_t queueId;
        std::shared_ptr<Lane> lane;
    };
    // The lanes this thread posts to; at its exit they are marked, and the drain drops them
    // once they are empty.
    struct ThreadLanes {
        std::vector<Entry> entries;
        ~ThreadLanes() {
            for (auto& entry : entries) entry.lane->threadEnded.store(true);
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
    return lane;
}

void HandOffQueue::post(Ref* target, SEL_SCHEDULE selector) {
    if (!target || !selector) return;
    Lane& lane = laneOfThisThread();
    std::lock_guard<std::mutex> lock(lane.mutex);
    if (lane.filling.empty() || lane.filling.back()->count == kBlockCalls) {
        if (lane.spare.empty()) {
            // Default-initialised: the calls are written before they are read.
            lane.filling.push_back(std::unique_ptr<Block>(new Block));
        } else {
            lane.filling.push_back(std::move(lane.spare.back()));
            lane.spare.pop_back();
        }
    }
    Block& block = *lane.filling.back();
    // Taken under the lane's lock: a drain that sees the ticket finds the call once it holds
    // the lanes.
    block.calls[block.count++] = Call{nextTicket_.fetch_add(1, std::memory_order_acq_rel), target, selector};
}

void HandOffQueue::recycleTaken(Lane& lane) {
    for (auto& block : lane.taken) {
        if (lane.spare.size() >= kSpareBlocksKept) break;
        block->count = 0;
        lane.spare.push_back(std::move(block));
    }
    lane.taken.clear();
}

bool HandOffQueue::collect() {
    std::lock_guard<std::mutex> registry(lanesMutex_);
    // Every lane stays locked until all are read: a call posted after another one on some
    // other thread is then never taken without the earlier one.
    for (auto& lane : lanes_) lane->mutex.lock();
    for (auto& lane : lanes_) {
        recycleTaken(*lane);
        if (lane->filling.empty()) continue;
        lane->taken.swap(lane->filling);
        for (const auto& block : lane->taken) collectedTickets_ += block->count;
        batch_.push_back(lane);
    }
    for (auto& lane : lanes_) lane->mutex.unlock();
    // A lane whose thread has ended gets no more calls; one in the batch stays alive through it.
    lanes_.erase(std::remove_if(lanes_.begin(), lanes_.end(),
                                [](const std::shared_ptr<Lane>& lane) {
                                    return lane->threadEnded.load() && lane->filling.empty();
                                }),
                 lanes_.end());
    return !batch_.empty();
}

bool HandOffQueue::Cursor::advance() {
    if (++index < lane->taken[block]->count) return true;
    index = 0;
    return ++block < lane->taken.size();
}

std::size_t HandOffQueue::runBatch(float dt) {
    std::size_t count = 0;
    cursors_.clear();
    for (auto& lane : batch_) cursors_.push_back(Cursor{lane.get(), 0, 0});
    while (!cursors_.empty()) {
        // A handful of lanes: the one with the smallest next ticket runs until its ticket passes
        // the smallest of the others' (a thread posts in runs, so these stretches are long).
        std::size_t next = 0;
        for (std::size_t i = 1; i < cursors_.size(); ++i) {
            if (cursors_[i].current()->ticket < cursors_[next].current()->ticket) next = i;
        }
        std::uint64_t othersFirst = UINT64_MAX;
        for (std::size_t i = 0; i < cursors_.size(); ++i) {
            if (i != next) othersFirst = std::min(othersFirst, cursors_[i].current()->ticket);
        }
        Cursor& cursor = cursors_[next];
        bool more = true;
        while (more && cursor.current()->ticket < othersFirst) {
            const Call call = *cursor.current();
            more = cursor.advance();
            guardBoundary("a hand-off command", [&call, dt] { (call.target->*call.selector)(dt); });
            ++count;
        }
        if (!more) cursors_.erase(cursors_.begin() + static_cast<std::ptrdiff_t>(next));
    }
    batch_.clear();
    return count;
}

std::size_t HandOffQueue::drain(float dt) {
    // A call that drains again (a nested frame) would pull the batch out from under this walk.
    if (draining_) return 0;
    // Nothing posted since the last drain: no lock is taken, and the thread gives up the rest of
    // its time slice, which on a shared core belongs to the threads that post.
    if (nextTicket_.load(std::memory_order_acquire) == collectedTickets_) {
        std::this_thread::yield();
        return 0;
    }
    if (!collect()) return 0;
    draining_ = true;
    const std::size_t count = runBatch(dt);
    draining_ = false;
    return count;
}

std::size_t HandOffQueue::pending() const {
    std::lock_guard<std::mutex> registry(lanesMutex_);
    std::size_t count = 0;
    for (const auto& lane : lanes_) {
        std::lock_guard<std::mutex> lock(lane->mutex);
        for (const auto& block : lane->filling) count += block->count;
    }
    return count;
}

}  // namespace engine
