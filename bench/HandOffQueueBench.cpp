// Commands per second handed from 4 producer threads to the engine thread, which drains the
// queue once per frame, frame after frame, until every command has run. The engine's
// hand-off queue runs side by side with a plain mutex-and-vector queue and with an industrial
// lock-free queue (Debian's libconcurrentqueue-dev), which keeps each producer's order but not
// the order of posts across producers, as the hand-off does. Each command checks
// that it runs in its producer's order; a run that breaks the order, or loses or repeats a
// command, fails.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include <concurrentqueue/concurrentqueue.h>

#include "engine/base/Ref.h"
#include "engine/core/HandOffQueue.h"

namespace {

constexpr int kProducers = 4;
constexpr int kCommandsPerProducer = 50000;
constexpr float kFrameTime = 1.0f / 60.0f;

// What the commands of one run report: per producer the next sequence number expected.
struct RunCheck {
    std::vector<int> nextSequence = std::vector<int>(kProducers, 0);
    long executed = 0;
    long outOfOrder = 0;
};

class Command : public engine::Ref {
public:
    Command(RunCheck* check, int producer, int sequence) : check_(check), producer_(producer), sequence_(sequence) {}
    void execute(float) {
        int& next = check_->nextSequence[static_cast<std::size_t>(producer_)];
        if (sequence_ != next) ++check_->outOfOrder;
        next = sequence_ + 1;
        ++check_->executed;
    }

private:
    RunCheck* check_;
    int producer_;
    int sequence_;
};

// The usual first version: posts append under the lock, the engine thread swaps the whole
// vector out under the lock and runs it outside.
class PlainMutexVectorQueue {
public:
    void post(engine::Ref* target, engine::SEL_SCHEDULE selector) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(Call{target, selector});
    }
    std::size_t drain(float dt) {
        std::vector<Call> batch;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            batch.swap(calls_);
        }
        for (const Call& call : batch) (call.target->*call.selector)(dt);
        return batch.size();
    }

private:
    struct Call {
        engine::Ref* target;
        engine::SEL_SCHEDULE selector;
    };
    std::mutex mutex_;
    std::vector<Call> calls_;
};

// Posts go to the calling thread's own lane of the lock-free queue; the engine thread takes
// what is there in bulk, as many calls as a frame of the hand-off would run.
class LockFreeQueue {
public:
    void post(engine::Ref* target, engine::SEL_SCHEDULE selector) { calls_.enqueue(Call{target, selector}); }
    std::size_t drain(float dt) {
        std::size_t ran = 0;
        for (std::size_t taken = calls_.try_dequeue_bulk(batch_, kBatch); taken > 0;
             taken = calls_.try_dequeue_bulk(batch_, kBatch)) {
            for (std::size_t i = 0; i < taken; ++i) (batch_[i].target->*batch_[i].selector)(dt);
            ran += taken;
        }
        return ran;
    }

private:
    struct Call {
        engine::Ref* target;
        engine::SEL_SCHEDULE selector;
    };
    static constexpr std::size_t kBatch = 256;
    moodycamel::ConcurrentQueue<Call> calls_;
    Call batch_[kBatch];
};

// Page faults of the whole process so far: the calls of one run take megabytes that the allocator
// may have given back to the system since the last run, and faulting them in again is part of
// what a queue costs here.
long pageFaultsSoFar() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The commands are made before the clock runs, so that the figure is the queue's and not the
// allocator's; they are reused by every iteration.
std::vector<std::vector<Command*>> makeCommands(RunCheck* check) {
    std::vector<std::vector<Command*>> commands(kProducers);
    for (int p = 0; p < kProducers; ++p) {
        commands[static_cast<std::size_t>(p)].reserve(kCommandsPerProducer);
        for (int i = 0; i < kCommandsPerProducer; ++i)
            commands[static_cast<std::size_t>(p)].push_back(new Command(check, p, i));
    }
    return commands;
}

template <typename Queue>
void handOffFromFourProducers(benchmark::State& state) {
    RunCheck check;
    auto commands = makeCommands(&check);
    const long total = static_cast<long>(kProducers) * kCommandsPerProducer;
    long frames = 0;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        check = RunCheck{};
        Queue queue;
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p) {
            producers.emplace_back([&, p] {
                ++ready;
                while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
                for (Command* command : commands[static_cast<std::size_t>(p)]) {
                    queue.post(command, schedule_selector(Command::execute));
                }
            });
        }
        while (ready.load() < kProducers) std::this_thread::yield();
        const long faultsBefore = pageFaultsSoFar();
        state.ResumeTiming();

        go.store(true, std::memory_order_release);
        while (check.executed < total) {
            queue.drain(kFrameTime);
            ++frames;
        }

        state.PauseTiming();
        faults += pageFaultsSoFar() - faultsBefore;
        for (auto& producer : producers) producer.join();
        const bool complete = queue.drain(kFrameTime) == 0 && check.executed == total;
        state.ResumeTiming();
        if (!complete || check.outOfOrder != 0) {
            state.SkipWithError("commands lost, repeated or out of order");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * total);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    for (auto& list : commands) {
        for (Command* command : list) command->release();
    }
}

void BM_HandOffQueue(benchmark::State& state) {
    handOffFromFourProducers<engine::HandOffQueue>(state);
}

void BM_PlainMutexVectorQueue(benchmark::State& state) {
    handOffFromFourProducers<PlainMutexVectorQueue>(state);
}

void BM_LockFreeQueue(benchmark::State& state) {
    handOffFromFourProducers<LockFreeQueue>(state);
}

BENCHMARK(BM_HandOffQueue)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMutexVectorQueue)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LockFreeQueue)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
