/*
 * Runs single frames of the shared Director and compares a journal of what happened in them, which
 * fixes the order of work in a frame and what pausing or stopping the animation leaves out. Steps
 * are given to the scheduler or the hand-off queue and the draw step is a lambda; all of them
 * write to the same local journal.
 */
#include "engine/core/Director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"

namespace {

using Journal = std::vector<std::string>;

// Each run uses up one reference, so a step that has to outlive its run needs an extra retain
// beforehand.
class Step : public engine::Ref {
public:
    Step(Journal* journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
    ~Step() override { journal_->push_back(tag_ + " destroyed"); }
    void run(float) {
        journal_->push_back(tag_);
        autorelease();  // gives up the reference the hand-off carried
    }

private:
    Journal* journal_;
    std::string tag_;
};

TEST(DirectorFrameTest, AFrameRunsHandOffsSchedulerDrawingThenDrainsThePool) {
    Journal journal;
    auto* director = engine::Director::getInstance();
    auto scheduled = engine::RefPtr<Step>::adopt(new Step(&journal, "scheduler"));
    scheduled->retain();  // run() autoreleases once
    director->getScheduler()->scheduleOnce(schedule_selector(Step::run), scheduled.get());
    // No RefPtr keeps this step, so the reference given up in run() is its last and the drain at
    // the end of the frame destroys it.
    director->getHandOffQueue()->post(new Step(&journal, "hand-off"), schedule_selector(Step::run));
    director->setDrawStep([&] { journal.push_back("draw"); });

    director->mainLoop(0.016f);
    // The lambda refers to the local journal and the director lives on, so the draw step is taken
    // out before the test returns.
    director->setDrawStep(nullptr);
    EXPECT_EQ(journal, (Journal{"hand-off", "scheduler", "draw", "hand-off destroyed"}))
        << "autoreleased objects live through the frame's drawing and die at its end";
    EXPECT_EQ(engine::AutoreleasePool::shared().size(), 0u);
}

// Paused, a frame only draws; with the animation stopped, it runs everything but the drawing.
TEST(DirectorFrameTest, PauseHoldsTheWorkAndStoppedAnimationSkipsTheDrawing) {
    Journal journal;
    auto* director = engine::Director::getInstance();
    director->setDrawStep([&] { journal.push_back("draw"); });
    auto timer = engine::RefPtr<Step>::adopt(new Step(&journal, "timer"));
    timer->retain();  // run() autoreleases once
    director->getScheduler()->scheduleOnce(schedule_selector(Step::run), timer.get());

    director->pause();
    director->mainLoop(0.016f);
    EXPECT_EQ(journal, Journal{"draw"});
    // The one-shot timer was held back by the pause, not lost, and it runs in the next frame.
    director->resume();
    director->stopAnimation();
    EXPECT_FALSE(director->isAnimating());
    director->mainLoop(0.016f);
    EXPECT_EQ(journal, (Journal{"draw", "timer"}));
    director->startAnimation();
    director->mainLoop(0.016f);
    EXPECT_EQ(journal, (Journal{"draw", "timer", "draw"}));
    director->setDrawStep(nullptr);

    director->setAnimationInterval(1.0 / 30.0);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30.0);
    // Leaves the shared director at 60 frames a second instead of the 30 set for this check.
    director->setAnimationInterval(1.0 / 60.0);
}

}  // namespace
