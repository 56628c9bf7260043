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

}  // namespace
