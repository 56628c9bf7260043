/*
 * These tests step the scheduler by hand with chosen time steps and compare what ran, and in which
 * order, with an expected list of tags. Callbacks append to a journal owned by the test body, so
 * nothing may call them once that body has returned. Targets are reference counted, and some tests
 * read the count to see whether the scheduler still holds one. The later tests reach the same
 * callbacks through the director's main loop and through a hand-off queue.
 */
#include "engine/core/Scheduler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/HandOffQueue.h"

namespace {

using Journal = std::vector<std::string>;

// A target whose callbacks leave its tag in the journal. Both pointers are borrowed, and the
// scheduler may stay null unless stopSelf or addTimer is used, since those two call back into it.
class Probe : public engine::Ref {
public:
    Probe(Journal* journal, std::string tag, engine::Scheduler* scheduler = nullptr)
        : journal_(journal), tag_(std::move(tag)), scheduler_(scheduler) {}
    void tick(float) { journal_->push_back(tag_); }
    void other(float) { journal_->push_back(tag_ + ".other"); }
    // Unschedules the very callback that is running, so the scheduler has to cope with its list
    // changing under it.
    void stopSelf(float) {
        journal_->push_back(tag_ + ".stop");
        scheduler_->unschedule(schedule_selector(Probe::stopSelf), this);
    }
    void addTimer(float) {
        journal_->push_back(tag_ + ".add");
        scheduler_->scheduleOnce(schedule_selector(Probe::tick), this);
    }

private:
    Journal* journal_;
    std::string tag_;
    engine::Scheduler* scheduler_;
};

// Adopting takes over the reference that new created, so a fresh probe has a count of 1. The
// reference count checks below build on that.
engine::RefPtr<Probe> probe(Journal* journal, const std::string& tag, engine::Scheduler* scheduler = nullptr) {
    return engine::RefPtr<Probe>::adopt(new Probe(journal, tag, scheduler));
}

TEST(SchedulerTest, UpdatesRunByPriorityThenTimersInSchedulingOrder) {
    Journal journal;
    engine::Scheduler scheduler;
    auto late = probe(&journal, "update+5");
    auto early = probe(&journal, "update-1");
    auto first0 = probe(&journal, "update0a");
    auto second0 = probe(&journal, "update0b");
    auto timerA = probe(&journal, "timerA");
    auto timerB = probe(&journal, "timerB");
    // Timers and updates are registered in mixed order on purpose: a scheduler that simply ran
    // them in order of registration would start with timerA and fail. An interval of 0 makes a
    // timer due at every update.
    scheduler.schedule(schedule_selector(Probe::tick), timerA.get(), 0.0f, false);
    scheduler.scheduleUpdate(late.get(), schedule_selector(Probe::tick), 5, false);
    scheduler.scheduleUpdate(first0.get(), schedule_selector(Probe::tick), 0, false);
    scheduler.schedule(schedule_selector(Probe::tick), timerB.get(), 0.0f, false);
    scheduler.scheduleUpdate(early.get(), schedule_selector(Probe::tick), -1, false);
    scheduler.scheduleUpdate(second0.get(), schedule_selector(Probe::tick), 0, false);
    scheduler.update(0.016f);
    // Priorities -1, 0, 0, 5 come first, with the two at 0 in the order they were added, and both
    // timers follow although timerA was registered before everything else.
    EXPECT_EQ(journal, (Journal{"update-1", "update0a", "update0b", "update+5", "timerA", "timerB"}));
}

TEST(SchedulerTest, TimersFireAtTheirIntervalsDelaysAndRepeatCounts) {
    const struct {
        float interval;
        // Counts the firings after the first one: 1 gives two firings, 0 gives a single one.
        unsigned int repeat;
        // A delay stands in for the first interval. With interval 1.0 and delay 0.5 the first
        // firing is at 0.5 s (step 2) and the next 1.0 s later (step 6); without a delay, interval
        // 0.5 first fires at step 2.
        float delay;
        std::vector<int> firingSteps;  // steps of 0.25 s
    } cases[] = {
        {0.5f, engine::Scheduler::kRepeatForever, 0.0f, {2, 4, 6, 8}},
        {0.0f, engine::Scheduler::kRepeatForever, 0.0f, {1, 2, 3, 4, 5, 6, 7, 8}},
        {1.0f, 1, 0.5f, {2, 6}},
        {0.0f, 0, 0.0f, {1}},
        {0.0f, 0, 0.75f, {3}},
    };
    for (const auto& c : cases) {
        Journal journal;
        engine::Scheduler scheduler;
        auto timer = probe(&journal, "t");
        scheduler.schedule(schedule_selector(Probe::tick), timer.get(), c.interval, c.repeat, c.delay, false);
        std::vector<int> fired;
        // Steps of 0.25 s are exact in binary floating point, so the sums meet the intervals
        // without rounding. The journal is emptied before each step, so an entry found afterwards
        // belongs to that step.
        for (int step = 1; step <= 8; ++step) {
            journal.clear();
            scheduler.update(0.25f);
            if (!journal.empty()) fired.push_back(step);
        }
        EXPECT_EQ(fired, c.firingSteps) << "interval " << c.interval << " repeat " << c.repeat << " delay " << c.delay;
    }
}

TEST(SchedulerTest, AOneShotReleasesItsTargetAfterRunning) {
    Journal journal;
    engine::Scheduler scheduler;
    auto once = probe(&journal, "once");
    scheduler.scheduleOnce(schedule_selector(Probe::tick), once.get());
    // One reference belongs to the local RefPtr and one to the scheduler, which keeps a scheduled
    // target alive.
    EXPECT_EQ(once->getReferenceCount(), 2u);
    // A step of zero length is enough to run a one-shot; the second update shows that it does not
    // run again.
    scheduler.update(0.0f);
    scheduler.update(0.0f);
    EXPECT_EQ(journal, Journal{"once"});
    EXPECT_EQ(once->getReferenceCount(), 1u);
    EXPECT_FALSE(scheduler.isScheduled(schedule_selector(Probe::tick), once.get()));
}

TEST(SchedulerTest, CallbacksMayRemoveThemselvesAndAddTimersForTheNextUpdate) {
    Journal journal;
    engine::Scheduler scheduler;
    auto stopper = probe(&journal, "s", &scheduler);
    auto adder = probe(&journal, "a", &scheduler);
    scheduler.schedule(schedule_selector(Probe::stopSelf), stopper.get(), 0.0f, false);
    scheduler.scheduleUpdate(adder.get(), schedule_selector(Probe::addTimer), 0, false);
    // The update runs before the timers, so a timer added by it could still be reached in the same
    // pass. The journal shows that it is not.
    scheduler.update(0.1f);
    EXPECT_EQ(journal, (Journal{"a.add", "s.stop"})) << "the timer added by an update waits a frame";
    journal.clear();
    // Removing the per-frame update leaves the target's pending one-shot in place, so the next
    // update runs only that. The stopper stays silent because it removed itself.
    scheduler.unscheduleUpdate(adder.get());
    scheduler.update(0.1f);
    EXPECT_EQ(journal, Journal{"a"});
}

// An update that schedules a per-frame update of higher priority, and one that removes a later
// update: every other update still runs once, the new one from the next update on.
class UpdateChanger : public engine::Ref {
public:
    // The targets are passed as plain Ref pointers, yet Probe::tick is scheduled on the added one,
    // so that object must really be a Probe.
    UpdateChanger(Journal* journal, engine::Scheduler* scheduler, engine::Ref* added, engine::Ref* removed)
        : journal_(journal), scheduler_(scheduler), added_(added), removed_(removed) {}
    // This runs in both updates of the test. The second time it schedules a target that is already
    // registered and removes one that is already gone, and neither may change what runs.
    void tick(float) {
        journal_->push_back("changer");
        scheduler_->scheduleUpdate(added_, schedule_selector(Probe::tick), -10, false);
        scheduler_->unscheduleUpdate(removed_);
    }

private:
    Journal* journal_;
    engine::Scheduler* scheduler_;
    engine::Ref* added_;
    engine::Ref* removed_;
};

TEST(SchedulerTest, UpdatesAddedOrRemovedByAnUpdateTakeEffectWithoutRunningAnyoneTwice) {
    Journal journal;
    engine::Scheduler scheduler;
    auto before = probe(&journal, "before");
    auto added = probe(&journal, "added");
    auto removed = probe(&journal, "removed");
    auto changer = engine::RefPtr<UpdateChanger>::adopt(
        new UpdateChanger(&journal, &scheduler, added.get(), removed.get()));
    scheduler.scheduleUpdate(before.get(), schedule_selector(Probe::tick), -1, false);
    scheduler.scheduleUpdate(changer.get(), schedule_selector(UpdateChanger::tick), 0, false);
    scheduler.scheduleUpdate(removed.get(), schedule_selector(Probe::tick), 1, false);
    scheduler.update(0.1f);
    // The added update has priority -10, a place the pass has already gone by, so it waits. The
    // removed one has priority 1, was still to come, and is skipped.
    EXPECT_EQ(journal, (Journal{"before", "changer"}));
    journal.clear();
    scheduler.update(0.1f);
    EXPECT_EQ(journal, (Journal{"added", "before", "changer"}));
    EXPECT_EQ(removed->getReferenceCount(), 1u) << "the scheduler let go of the removed target";
}

TEST(SchedulerTest, PausedTargetsWaitAndTimeScaleStretchesTime) {
    Journal journal;
    engine::Scheduler scheduler;
    auto timer = probe(&journal, "t");
    scheduler.schedule(schedule_selector(Probe::tick), timer.get(), 1.0f, false);
    scheduler.pauseTarget(timer.get());
    // Two seconds would be enough for the 1 s timer, so an empty journal shows that the pause held
    // it back.
    scheduler.update(2.0f);
    EXPECT_TRUE(journal.empty());
    scheduler.resumeTarget(timer.get());
    scheduler.setTimeScale(2.0f);
    // Half a second at scale 2 counts as 1.0 s, exactly one interval, hence one firing.
    scheduler.update(0.5f);
    EXPECT_EQ(journal, Journal{"t"});
}

TEST(SchedulerTest, TheDirectorStepsTheSchedulerWithTheEngineClock) {
    engine::ManualClock clock;
    Journal journal;
    auto* director = engine::Director::getInstance();
    auto timer = probe(&journal, "t");
    director->getScheduler()->schedule(schedule_selector(Probe::tick), timer.get(), 0.5f, false);
    director->mainLoop();  // the first frame has no time step
    // Two firings at an interval of 0.5 s take 1.0 s of counted time, which five frames reach even
    // if each is held to 0.2 s.
    for (int frame = 0; frame < 5; ++frame) {
        clock.advance(0.25);
        director->mainLoop();
    }
    EXPECT_EQ(journal.size(), 2u);

    // Paused time does not count, and a long stall is capped rather than replayed.
    director->pause();
    clock.advance(30.0);
    director->mainLoop();
    director->resume();
    director->mainLoop();
    EXPECT_EQ(journal.size(), 2u);
    clock.advance(30.0);
    director->mainLoop();
    EXPECT_EQ(journal.size(), 2u) << "a stall counts as at most 0.2 s";
    // The director outlives this test while the journal does not, so the timer must be gone before
    // a later main loop could call it.
    director->getScheduler()->unscheduleAllForTarget(timer.get());
}

}  // namespace

namespace {

class Thrower : public engine::Ref {
public:
    void fail(float) { throw std::runtime_error("bad answer"); }
};

}  // namespace

// The last guard of the frame: an exception from one callback is logged, and every other
// callback and hand-off still runs.
TEST(SchedulerTest, AnExceptionFromACallbackIsLoggedAndTheOthersStillRun) {
    std::vector<std::string> errors;
    // The sink writes into a local vector by reference, so it has to be taken out again before
    // this test returns.
    engine::setLogSink([&errors](engine::LogSeverity, const std::string& line) { errors.push_back(line); });
    Journal journal;
    engine::Scheduler scheduler;
    auto thrower = engine::RefPtr<Thrower>::adopt(new Thrower());
    auto after = probe(&journal, "after");
    // The failing callback is put ahead of the healthy one both here and in the queue, so a
    // healthy entry in the journal proves that the run went on past the exception.
    scheduler.scheduleUpdate(thrower.get(), schedule_selector(Thrower::fail), 0, false);
    scheduler.scheduleOnce(schedule_selector(Thrower::fail), thrower.get());
    scheduler.scheduleOnce(schedule_selector(Probe::tick), after.get());
    EXPECT_NO_THROW(scheduler.update(0.0f));

    engine::HandOffQueue queue;
    queue.post(thrower.get(), schedule_selector(Thrower::fail));
    queue.post(after.get(), schedule_selector(Probe::other));
    EXPECT_NO_THROW(queue.drain(0.0f));
    engine::setLogSink(nullptr);
    scheduler.unscheduleAllForTarget(thrower.get());

    EXPECT_EQ(journal, (Journal{"after", "after.other"}));
    // One line is expected for each way of being called, in the order they ran: the per-frame
    // update, the timer, then the queue. Each ends with the text of the exception.
    EXPECT_EQ(errors, (std::vector<std::string>{"Exception stopped at a per-frame update: bad answer",
                                                "Exception stopped at a scheduled callback: bad answer",
                                                "Exception stopped at a hand-off command: bad answer"}));
}
