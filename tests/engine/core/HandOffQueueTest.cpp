#include "engine/core/HandOffQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/base/RefPtr.h"

namespace {

class Numbered : public engine::Ref {
public:
    Numbered(std::vector<int>* ran, int number) : ran_(ran), number_(number) {}
    void run(float) { ran_->push_back(number_); }

private:
    std::vector<int>* ran_;
    int number_;
};

// Three threads take turns: each hand-off happens after the previous one on another thread, so
// the engine thread, draining all the while, must run them in exactly that order.
TEST(HandOffQueueTest, HandOffsThatFollowEachOtherAcrossThreadsRunInThatOrder) {
    constexpr int kThreads = 3;
    constexpr int kCalls = 3000;
    engine::HandOffQueue queue;
    std::vector<int> ran;
    std::vector<engine::RefPtr<Numbered>> calls;
    for (int i = 0; i < kCalls; ++i) calls.push_back(engine::RefPtr<Numbered>::adopt(new Numbered(&ran, i)));
    std::atomic<int> turn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int mine = t; mine < kCalls; mine += kThreads) {
                while (turn.load(std::memory_order_acquire) != mine) std::this_thread::yield();
                queue.post(calls[static_cast<std::size_t>(mine)].get(), schedule_selector(Numbered::run));
                turn.store(mine + 1, std::memory_order_release);
            }
        });
    }
    while (ran.size() < static_cast<std::size_t>(kCalls)) queue.drain(0.016f);
    for (auto& thread : threads) thread.join();

    EXPECT_EQ(queue.drain(0.016f), 0u) << "each runs once";
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kCalls));
    for (int i = 0; i < kCalls; ++i) ASSERT_EQ(ran[static_cast<std::size_t>(i)], i);
}

// Threads that post once and end, as the short-lived workers of a pool do.
TEST(HandOffQueueTest, PostsFromThreadsThatHaveEndedStillRunInOrder) {
    engine::HandOffQueue queue;
    std::vector<int> ran;
    std::vector<engine::RefPtr<Numbered>> calls;
    for (int i = 0; i < 50; ++i) calls.push_back(engine::RefPtr<Numbered>::adopt(new Numbered(&ran, i)));
    for (int i = 0; i < 50; ++i) {
        std::thread([&] { queue.post(calls[static_cast<std::size_t>(i)].get(), schedule_selector(Numbered::run)); }).join();
        if (i % 10 == 9) queue.drain(0.016f);
    }
    EXPECT_EQ(queue.pending(), 0u);
    ASSERT_EQ(ran.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
}

// A call that hands off more work, as a command that answers with another does: the new work
// waits for the next drain, and the blocks the first batch used serve the posts after it.
class Reposting : public engine::Ref {
public:
    Reposting(engine::HandOffQueue* queue, std::vector<int>* ran, Numbered* follower)
        : queue_(queue), ran_(ran), follower_(follower) {}
    void run(float) {
        ran_->push_back(-1);
        queue_->post(follower_, schedule_selector(Numbered::run));
    }

private:
    engine::HandOffQueue* queue_;
    std::vector<int>* ran_;
    Numbered* follower_;
};

TEST(HandOffQueueTest, WorkHandedOffWhileADrainRunsWaitsForTheNextOne) {
    engine::HandOffQueue queue;
    std::vector<int> ran;
    auto follower = engine::RefPtr<Numbered>::adopt(new Numbered(&ran, 7));
    auto reposting = engine::RefPtr<Reposting>::adopt(new Reposting(&queue, &ran, follower.get()));
    for (int round = 0; round < 3; ++round) {
        ran.clear();
        // More than one block's worth from this thread, then the call that posts again.
        std::vector<engine::RefPtr<Numbered>> calls;
        for (int i = 0; i < 600; ++i) calls.push_back(engine::RefPtr<Numbered>::adopt(new Numbered(&ran, i)));
        for (auto& call : calls) queue.post(call.get(), schedule_selector(Numbered::run));
        queue.post(reposting.get(), schedule_selector(Reposting::run));
        EXPECT_EQ(queue.drain(0.016f), 601u);
        ASSERT_EQ(ran.size(), 601u);
        for (int i = 0; i < 600; ++i) EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
        EXPECT_EQ(ran.back(), -1);
        EXPECT_EQ(queue.pending(), 1u);
        EXPECT_EQ(queue.drain(0.016f), 1u);
        EXPECT_EQ(ran.back(), 7);
        EXPECT_EQ(queue.drain(0.016f), 0u);
    }
}

}  // namespace
