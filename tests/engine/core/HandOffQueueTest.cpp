#include "engine/core/HandOffQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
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

// The tests of the order across threads run with either kind of stamp.
class HandOffQueueOrderTest : public ::testing::TestWithParam<engine::HandOffQueue::Stamps> {};

INSTANTIATE_TEST_SUITE_P(Stamps, HandOffQueueOrderTest,
                         ::testing::Values(engine::HandOffQueue::Stamps::machineCounter,
                                           engine::HandOffQueue::Stamps::sharedTicket),
                         [](const ::testing::TestParamInfo<engine::HandOffQueue::Stamps>& info) {
                             return info.param == engine::HandOffQueue::Stamps::machineCounter ? "MachineCounter"
                                                                                               : "SharedTicket";
                         });

// Three threads take turns: each hand-off happens after the previous one on another thread, so
// the engine thread, draining all the while, must run them in exactly that order.
TEST_P(HandOffQueueOrderTest, HandOffsThatFollowEachOtherAcrossThreadsRunInThatOrder) {
    constexpr int kThreads = 3;
    constexpr int kCalls = 3000;
    engine::HandOffQueue queue(GetParam());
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
TEST_P(HandOffQueueOrderTest, PostsFromThreadsThatHaveEndedStillRunInOrder) {
    engine::HandOffQueue queue(GetParam());
    std::vector<int> ran;
    std::vector<engine::RefPtr<Numbered>> calls;
    for (int i = 0; i < 50; ++i) calls.push_back(engine::RefPtr<Numbered>::adopt(new Numbered(&ran, i)));
    for (int i = 0; i < 50; ++i) {
        std::thread([&] {
            queue.post(calls[static_cast<std::size_t>(i)].get(), schedule_selector(Numbered::run));
        }).join();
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

// What the engine thread saw of the calls of a run: each producer's next sequence number, and
// which calls have run.
struct RunJournal {
    RunJournal(int producers, int callsPerProducer)
        : nextSequence(static_cast<std::size_t>(producers), 0),
          ran(static_cast<std::size_t>(producers * callsPerProducer), false) {}
    std::vector<int> nextSequence;
    std::vector<bool> ran;
    long count = 0;
    long outOfOrder = 0;
    long repeated = 0;
    long beforeWhatItHadSeen = 0;
};

// A call that knows its producer's order and one call (`mustFollow`) whose post its producer
// had seen completed before posting this one.
class Tracked : public engine::Ref {
public:
    Tracked(RunJournal* journal, int producer, int sequence, int id)
        : journal_(journal), producer_(producer), sequence_(sequence), id_(id) {}
    void run(float) {
        int& next = journal_->nextSequence[static_cast<std::size_t>(producer_)];
        if (sequence_ != next) ++journal_->outOfOrder;
        next = sequence_ + 1;
        if (mustFollow >= 0 && !journal_->ran[static_cast<std::size_t>(mustFollow)]) ++journal_->beforeWhatItHadSeen;
        if (journal_->ran[static_cast<std::size_t>(id_)]) ++journal_->repeated;
        journal_->ran[static_cast<std::size_t>(id_)] = true;
        ++journal_->count;
    }
    int id() const { return id_; }
    int mustFollow = -1;  // written by the producer before the post

private:
    RunJournal* journal_;
    int producer_;
    int sequence_;
    int id_;
};

// Six producers post as fast as they can while the engine thread drains: each producer's calls
// run in its order, each once, and never before a call whose post another producer had seen
// finish (published through `latest`) before posting.
TEST_P(HandOffQueueOrderTest, ManyProducersKeepTheirOrderAndNoCallOvertakesOneItsProducerHadSeen) {
    constexpr int kProducers = 6;
    constexpr int kCalls = 20000;
    engine::HandOffQueue queue(GetParam());
    RunJournal journal(kProducers, kCalls);
    std::vector<std::vector<engine::RefPtr<Tracked>>> calls(kProducers);
    for (int p = 0; p < kProducers; ++p) {
        for (int i = 0; i < kCalls; ++i) {
            calls[static_cast<std::size_t>(p)].push_back(
                engine::RefPtr<Tracked>::adopt(new Tracked(&journal, p, i, p * kCalls + i)));
        }
    }
    std::atomic<int> latest{-1};
    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (auto& call : calls[static_cast<std::size_t>(p)]) {
                call->mustFollow = latest.load(std::memory_order_acquire);
                queue.post(call.get(), schedule_selector(Tracked::run));
                latest.store(call->id(), std::memory_order_release);
            }
            ++finished;
        });
    }
    while (finished.load() < kProducers) queue.drain(0.016f);
    for (auto& producer : producers) producer.join();
    queue.drain(0.016f);

    EXPECT_EQ(journal.count, static_cast<long>(kProducers) * kCalls);
    EXPECT_EQ(journal.outOfOrder, 0);
    EXPECT_EQ(journal.repeated, 0);
    EXPECT_EQ(journal.beforeWhatItHadSeen, 0);
    EXPECT_EQ(queue.pending(), 0u);
    EXPECT_EQ(queue.drain(0.016f), 0u);
}

// The socket's case: one thread reports something, then starts a thread that posts what
// follows, and ends, all while the engine thread drains. Bursts longer than a block of calls
// cross into new blocks of lanes whose threads are about to end.
TEST_P(HandOffQueueOrderTest, PostsOfAThreadStartedAfterAnotherPostedRunAfterThatThreadsPosts) {
    constexpr int kRounds = 40;
    constexpr int kBurst = 300;
    engine::HandOffQueue queue(GetParam());
    std::vector<int> ran;
    std::vector<engine::RefPtr<Numbered>> calls;
    for (int i = 0; i < kRounds * 2 * kBurst; ++i)
        calls.push_back(engine::RefPtr<Numbered>::adopt(new Numbered(&ran, i)));
    auto postBurst = [&](int first) {
        for (int i = first; i < first + kBurst; ++i) {
            queue.post(calls[static_cast<std::size_t>(i)].get(), schedule_selector(Numbered::run));
        }
    };
    std::atomic<bool> done{false};
    std::thread rounds([&] {
        for (int round = 0; round < kRounds; ++round) {
            std::thread reporter([&, round] {
                postBurst(round * 2 * kBurst);
                std::thread([&, round] { postBurst(round * 2 * kBurst + kBurst); }).join();
            });
            reporter.join();
        }
        done.store(true);
    });
    while (!done.load()) queue.drain(0.016f);
    rounds.join();
    queue.drain(0.016f);

    ASSERT_EQ(ran.size(), calls.size());
    for (std::size_t i = 0; i < ran.size(); ++i) ASSERT_EQ(ran[i], static_cast<int>(i));
    EXPECT_EQ(queue.pending(), 0u);
}

// Two threads hand a chain of posts back and forth while the engine thread drains. Their lanes
// lie far apart among the lanes of many idle threads, so that a drain reading the lanes one by
// one has a wide gap between reading the first and the second: a post of the first thread
// published in that gap, followed at once by the second thread's answer, must not be overtaken.
TEST_P(HandOffQueueOrderTest, AChainBetweenTwoThreadsStaysInOrderWhileADrainWalksManyLanes) {
    constexpr int kIdleThreads = 48;
    constexpr int kCalls = 20000;
    engine::HandOffQueue queue(GetParam());
    std::vector<int> ran;
    std::vector<int> idleRan;
    std::vector<engine::RefPtr<Numbered>> calls;
    for (int i = 0; i < kCalls; ++i) calls.push_back(engine::RefPtr<Numbered>::adopt(new Numbered(&ran, i)));
    auto idleCall = engine::RefPtr<Numbered>::adopt(new Numbered(&idleRan, 0));
    std::atomic<int> turn{-1};
    auto postInTurn = [&](int first) {
        for (int mine = first; mine < kCalls; mine += 2) {
            while (turn.load(std::memory_order_acquire) != mine) std::this_thread::yield();
            queue.post(calls[static_cast<std::size_t>(mine)].get(), schedule_selector(Numbered::run));
            turn.store(mine + 1, std::memory_order_release);
        }
    };
    std::thread first([&] {
        queue.post(idleCall.get(), schedule_selector(Numbered::run));  // its lane comes first
        postInTurn(0);
    });
    std::promise<void> wake;
    std::shared_future<void> woken = wake.get_future().share();
    std::atomic<int> idlePosted{0};
    std::vector<std::thread> idle;
    for (int t = 0; t < kIdleThreads; ++t) {
        idle.emplace_back([&] {
            queue.post(idleCall.get(), schedule_selector(Numbered::run));
            ++idlePosted;
            woken.wait();
        });
    }
    while (idlePosted.load() < kIdleThreads) std::this_thread::yield();
    std::thread second([&] { postInTurn(1); });  // its lane comes last
    turn.store(0, std::memory_order_release);
    while (ran.size() < static_cast<std::size_t>(kCalls)) queue.drain(0.016f);
    first.join();
    second.join();
    wake.set_value();
    for (auto& thread : idle) thread.join();

    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kCalls));
    for (int i = 0; i < kCalls; ++i) ASSERT_EQ(ran[static_cast<std::size_t>(i)], i);
    queue.drain(0.016f);
    EXPECT_EQ(idleRan.size(), static_cast<std::size_t>(kIdleThreads + 1));
}

// A call that drains from inside a drain, as a nested frame would.
class Draining : public engine::Ref {
public:
    explicit Draining(engine::HandOffQueue* queue) : queue_(queue) {}
    void run(float) { nestedResult = queue_->drain(0.016f); }
    std::size_t nestedResult = 99;

private:
    engine::HandOffQueue* queue_;
};

TEST(HandOffQueueTest, ADrainInsideADrainRunsNothing) {
    engine::HandOffQueue queue;
    std::vector<int> ran;
    auto draining = engine::RefPtr<Draining>::adopt(new Draining(&queue));
    auto after = engine::RefPtr<Numbered>::adopt(new Numbered(&ran, 1));
    queue.post(draining.get(), schedule_selector(Draining::run));
    queue.post(after.get(), schedule_selector(Numbered::run));
    EXPECT_EQ(queue.drain(0.016f), 2u);
    EXPECT_EQ(draining->nestedResult, 0u);
    EXPECT_EQ(ran, std::vector<int>{1});
}

// A thread that outlives a queue and posts to the next one, made at the same address: it gets
// a lane of the new queue, and the calls left in the old one are dropped with it, unrun.
TEST(HandOffQueueTest, AThreadOutlivingAQueuePostsToTheNextOneMadeInItsPlace) {
    std::vector<int> ran;
    auto first = engine::RefPtr<Numbered>::adopt(new Numbered(&ran, 1));
    auto second = engine::RefPtr<Numbered>::adopt(new Numbered(&ran, 2));
    std::optional<engine::HandOffQueue> queue;
    queue.emplace();
    const engine::HandOffQueue* firstAddress = &*queue;
    std::atomic<int> step{0};
    std::thread poster([&] {
        queue->post(first.get(), schedule_selector(Numbered::run));
        step.store(1);
        while (step.load() != 2) std::this_thread::yield();
        queue->post(second.get(), schedule_selector(Numbered::run));
        step.store(3);
    });
    while (step.load() != 1) std::this_thread::yield();
    queue.reset();
    queue.emplace();
    EXPECT_EQ(&*queue, firstAddress);
    step.store(2);
    while (step.load() != 3) std::this_thread::yield();
    EXPECT_EQ(queue->pending(), 1u);
    EXPECT_EQ(queue->drain(0.016f), 1u);
    poster.join();
    EXPECT_EQ(ran, std::vector<int>{2});
}

}  // namespace
