/*
 * Checks the hand-over of work from any thread to the engine thread: scheduleOnce takes a command
 * object and a method, and a later mainLoop runs it once. The commands write their producer,
 * sequence number and thread into a shared log, from which the tests read order, count and thread.
 * A command starts with one reference, which its own execute gives up, so the caller must not
 * touch it after the hand-over unless it holds another. The thread that runs the test acts as the
 * engine thread by calling mainLoop.
 */
#include "android_platform/ScheduleOnce.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "android_platform/JNINotifMessage.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "mflib/MFNotificationCenter.h"

namespace {

struct Executed {
    int producer;
    int sequence;
    std::thread::id thread;
};

// A command object as the entry points make them: one reference, dropped by execute().
class Command : public engine::Ref {
public:
    Command(std::vector<Executed>* log, int producer, int sequence)
        : log_(log), producer_(producer), sequence_(sequence) {}
    void execute(float) {
        log_->push_back(Executed{producer_, sequence_, std::this_thread::get_id()});
        // The reference is dropped through the autorelease pool and not at once, so the object is
        // still valid while the scheduler finishes the call it is in.
        autorelease();
    }
    // Hands another command over from inside a running one.
    void executeAndHandOff(float dt) {
        // The new command is handed over before this one logs itself, yet it must appear second in
        // the log, since it waits for the next frame.
        scheduleOnce(schedule_selector(Command::execute), new Command(log_, producer_, sequence_ + 1));
        execute(dt);
    }

private:
    std::vector<Executed>* log_;
    int producer_;
    int sequence_;
};

TEST(ScheduleOnceTest, CommandsFromSeveralThreadsRunOnceInOrderOnTheEngineThread) {
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 5000;
    // Needs no lock: the producers only pass its address along, and the commands write to it on
    // the engine thread.
    std::vector<Executed> log;
    auto* director = engine::Director::getInstance();
    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        // `p` is copied because the loop changes it while the threads start. The rest is captured
        // by reference and outlives the threads, which are joined below.
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                scheduleOnce(schedule_selector(Command::execute), new Command(&log, p, i));
            }
            ++finished;
        });
    }
    // The engine thread keeps drawing frames while the producers hand work over.
    while (finished.load() < kProducers) director->mainLoop(0.016f);
    for (auto& t : producers) t.join();
    // Commands handed over after the last frame of the loop had taken its work are still waiting,
    // and this frame runs them. The total must be 4 x 5000 = 20000.
    director->mainLoop(0.016f);

    ASSERT_EQ(log.size(), static_cast<std::size_t>(kProducers * kPerProducer));
    // Holds the next sequence number expected from each producer. Order is promised only within
    // one producer; their commands may interleave freely.
    std::vector<int> next(kProducers, 0);
    for (const Executed& e : log) {
        ASSERT_EQ(e.sequence, next[e.producer]) << "producer " << e.producer;
        ++next[e.producer];
        ASSERT_EQ(e.thread, std::this_thread::get_id());
    }
}

TEST(ScheduleOnceTest, CommandsWaitWhileTheDirectorIsPaused) {
    std::vector<Executed> log;
    auto* director = engine::Director::getInstance();
    director->pause();
    for (int i = 0; i < 3; ++i) scheduleOnce(schedule_selector(Command::execute), new Command(&log, 0, i));
    director->mainLoop(0.016f);
    director->mainLoop(0.016f);
    EXPECT_TRUE(log.empty());
    director->resume();
    director->mainLoop(0.016f);
    ASSERT_EQ(log.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(log[static_cast<std::size_t>(i)].sequence, i);
    director->mainLoop(0.016f);
    EXPECT_EQ(log.size(), 3u) << "each runs once";
}

TEST(ScheduleOnceTest, ACommandHandedOverWhileRunningWaitsForTheNextFrame) {
    std::vector<Executed> log;
    auto* director = engine::Director::getInstance();
    scheduleOnce(schedule_selector(Command::executeAndHandOff), new Command(&log, 0, 0));
    director->mainLoop(0.016f);
    EXPECT_EQ(log.size(), 1u);
    director->mainLoop(0.016f);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].sequence, 1);
}

class ThrowingObserver : public engine::Ref {
public:
    void onPosted(MFNotification*) { throw std::runtime_error("observer failed"); }
};

// The last guard stops an exception from a command's work; the command is let go all the same,
// at the end of that frame.
TEST(ScheduleOnceTest, ACommandWhoseWorkThrowsIsStillReleased) {
    constexpr const char* kName = "notification.test.throwing_observer";
    auto observer = engine::RefPtr<ThrowingObserver>::adopt(new ThrowingObserver());
    MFNotificationCenter* center = MFNotificationCenter::sharedNotificationCenter();
    center->addObserver(observer.get(), notification_selector(ThrowingObserver::onPosted), kName);
    std::vector<std::string> errors;
    engine::setLogSink([&errors](engine::LogSeverity, const std::string& line) { errors.push_back(line); });
    auto* message = new JNINotifMessage(kName, "");
    // This adds a second reference to the one from `new`. The command gives up the first, so a
    // count of 1 at the end proves the release, while 2 would mean the exception had skipped it.
    auto watched = engine::RefPtr<JNINotifMessage>(message);  // the test's own reference
    scheduleOnce(schedule_selector(JNINotifMessage::execute), message);
    engine::Director::getInstance()->mainLoop(0.016f);
    // The sink refers to the local `errors`, so it is taken out before that vector goes away.
    engine::setLogSink(nullptr);
    center->removeObserver(observer.get(), kName);

    EXPECT_EQ(errors, std::vector<std::string>{"Exception stopped at a hand-off command: observer failed"});
    EXPECT_EQ(watched->getReferenceCount(), 1u) << "only the test's own reference is left";
}

}  // namespace
