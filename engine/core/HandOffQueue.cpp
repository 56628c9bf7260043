#include "engine/core/HandOffQueue.h"

#include <algorithm>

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
    lane.calls.push_back(Call{nextTicket_.fetch_add(1, std::memory_order_relaxed), target, selector});
}

void HandOffQueue::collect() {
    std::lock_guard<std::mutex> registry(lanesMutex_);
    // Every lane stays locked until all are read: a call posted after another one on some
    // other thread is then never taken without the earlier one.
    for (auto& lane : lanes_) lane->mutex.lock();
    std::size_t lanesWithCalls = 0;
    for (auto& lane : lanes_) {
        if (lane->calls.empty()) continue;
        ++lanesWithCalls;
        running_.insert(running_.end(), lane->calls.begin(), lane->calls.end());
        lane->calls.clear();
    }
    for (auto& lane : lanes_) lane->mutex.unlock();
    // A lane whose thread has ended gets no more calls.
    lanes_.erase(std::remove_if(lanes_.begin(), lanes_.end(),
                                [](const std::shared_ptr<Lane>& lane) {
                                    return lane->threadEnded.load() && lane->calls.empty();
                                }),
                 lanes_.end());
    if (lanesWithCalls > 1) {
        std::sort(running_.begin(), running_.end(),
                  [](const Call& a, const Call& b) { return a.ticket < b.ticket; });
    }
}

std::size_t HandOffQueue::drain(float dt) {
    // A call that drains again (a nested frame) would pull the batch out from under this walk.
    if (draining_) return 0;
    collect();
    if (running_.empty()) return 0;
    draining_ = true;
    const std::size_t count = running_.size();
    for (const Call& call : running_) {
        guardBoundary("a hand-off command", [&call, dt] { (call.target->*call.selector)(dt); });
    }
    running_.clear();
    draining_ = false;
    return count;
}

std::size_t HandOffQueue::pending() const {
    std::lock_guard<std::mutex> registry(lanesMutex_);
    std::size_t count = 0;
    for (const auto& lane : lanes_) {
        std::lock_guard<std::mutex> lock(lane->mutex);
        count += lane->calls.size();
    }
    return count;
}

}  // namespace engine
