/*
 * Drives node actions and timers through whole director frames with hand-picked time steps, then
 * checks the position, scale, opacity and visibility they leave behind. The fixture gives the
 * director a fresh scene with one node in it; a test starts an action on a node, steps frames and
 * reads the node back. The first frame of a timed action only shows its start and uses up none of
 * its duration, so many tests spend a frame(0) before they count time. Frames also drain the
 * autorelease pool, so an action needed after a frame must be held by a RefPtr or by the node
 * running it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using engine::Point;

// Frames on a stepped clock, with a running scene so that nodes added to it are on stage.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = engine::Scene::create();
        director()->replaceScene(scene_.get());
        // A zero-length frame lets the director run with the new scene before the node joins it,
        // without using up any test time.
        frame(0);
        node_ = engine::Node::create();
        scene_->addChild(node_.get());
    }
    void TearDown() override {
        // The director is shared by all tests, so an empty scene replaces this one and nothing
        // left running here is stepped by the next test.
        director()->replaceScene(engine::Scene::create());
        frame(0);
    }
    static engine::Director* director() { return engine::Director::getInstance(); }
    static void frame(float dt) { director()->mainLoop(dt); }

    engine::RefPtr<engine::Scene> scene_;
    // Held apart from the scene, so a test can still read the node after removing it from its
    // parent.
    engine::RefPtr<engine::Node> node_;
};

TEST_F(ActionTest, IntervalActionsShowTheStartFirstThenAdvanceByEachFramesTime) {
    node_->runAction(engine::MoveTo::create(1.0f, Point(100, 0)));
    std::vector<float> xs;
    // Six frames for a four-step move: the first shows 0, the next four reach 25, 50, 75 and 100,
    // and the sixth shows that nothing moves past the end. Steps of 0.25 are exact in binary,
    // which allows the exact comparison of floats.
    for (int i = 0; i < 6; ++i) {
        frame(0.25f);
        xs.push_back(node_->getPositionX());
    }
    EXPECT_EQ(xs, (std::vector<float>{0, 25, 50, 75, 100, 100}));
    EXPECT_EQ(node_->numberOfRunningActions(), 0u) << "a finished action leaves the manager";
}

TEST_F(ActionTest, EachActionEndsExactlyAtItsTarget) {
    struct Case {
        const char* name;
        std::function<engine::Action*()> make;  // made per case: each frame drains the pool
        // Expected values at the end, for a node that starts at (10, 10) with scale 1; MoveBy
        // therefore ends at (10 + 40, 10 - 5) = (50, 5).
        Point position;
        float scaleX;
        float scaleY;
    };
    node_->setPosition(Point(10, 10));
    const Case cases[] = {
        {"MoveTo", [] { return static_cast<engine::Action*>(engine::MoveTo::create(0.3f, Point(40, -5))); },
         Point(40, -5), 1, 1},
        {"MoveBy", [] { return static_cast<engine::Action*>(engine::MoveBy::create(0.3f, Point(40, -5))); },
         Point(50, 5), 1, 1},
        {"ScaleTo", [] { return static_cast<engine::Action*>(engine::ScaleTo::create(0.3f, 3.0f)); }, Point(10, 10), 3,
         3},
        {"ScaleTo xy", [] { return static_cast<engine::Action*>(engine::ScaleTo::create(0.3f, 2.0f, 0.5f)); },
         Point(10, 10), 2, 0.5f},
        {"ScaleBy", [] { return static_cast<engine::Action*>(engine::ScaleBy::create(0.3f, 2.0f, 4.0f)); },
         Point(10, 10), 2, 4},
    };
    for (const Case& c : cases) {
        auto node = engine::RefPtr<engine::Node>(engine::Node::create());
        node->setPosition(Point(10, 10));
        scene_->addChild(node.get());
        node->runAction(c.make());
        // Uneven steps that overshoot the end.
        for (float dt : {0.0f, 0.07f, 0.11f, 0.5f}) frame(dt);
        // The steps add up to 0.68 s for a 0.3 s action. Without clamping, MoveTo would carry x
        // from 10 to about 78 instead of stopping at 40.
        EXPECT_EQ(node->getPosition(), c.position) << c.name;
        EXPECT_FLOAT_EQ(node->getScaleX(), c.scaleX) << c.name;
        EXPECT_FLOAT_EQ(node->getScaleY(), c.scaleY) << c.name;
        node->removeFromParent();
    }
}

TEST_F(ActionTest, FadesChangeOpacityAndShowHideChangeVisibility) {
    auto sprite = engine::RefPtr<engine::Sprite>(engine::Sprite::create());
    scene_->addChild(sprite.get());
    sprite->runAction(engine::FadeTo::create(1.0f, 55));
    // Spends the start frame, so that the 0.5 s after it counts in full: 255 + (55 - 255) * 0.5 =
    // 155.
    frame(0);
    frame(0.5f);
    EXPECT_EQ(sprite->getOpacity(), 155) << "half way from 255 to 55";
    frame(0.5f);
    EXPECT_EQ(sprite->getOpacity(), 55);

    // This fade sets out from 55, not from full opacity; only its end value is checked.
    sprite->runAction(engine::FadeOut::create(0.2f));
    frame(0);
    frame(0.2f);
    EXPECT_EQ(sprite->getOpacity(), 0);
    sprite->runAction(engine::FadeIn::create(0.2f));
    frame(0);
    frame(0.2f);
    EXPECT_EQ(sprite->getOpacity(), 255);

    // Hide and Show have no duration, so a single zero-length frame is enough to carry each out.
    sprite->runAction(engine::Hide::create());
    frame(0);
    EXPECT_FALSE(sprite->isVisible());
    sprite->runAction(engine::Show::create());
    frame(0);
    EXPECT_TRUE(sprite->isVisible());
}

TEST_F(ActionTest, ASequenceRunsEveryStepOnceEvenWhenOneFrameCoversSeveral) {
    std::vector<std::string> journal;
    // The timed steps need 1.5 s in total, so the first 2 s frame covers them all. The first
    // callback must already see x = 10, which means a step is brought to its end before the next
    // one begins.
    node_->runAction(engine::Sequence::create({
        engine::MoveBy::create(0.5f, Point(10, 0)),
        engine::CallFunc::create([&] { journal.push_back("first at " + std::to_string(int(node_->getPositionX()))); }),
        engine::DelayTime::create(0.5f),
        engine::Hide::create(),
        engine::CallFunc::create([&] { journal.push_back("second"); }),
        engine::MoveBy::create(0.5f, Point(0, 10)),
    }));
    frame(0);
    frame(2.0f);
    // A further long frame would repeat a callback or a move if the finished sequence were still
    // running.
    frame(2.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"first at 10", "second"}));
    EXPECT_EQ(node_->getPosition(), Point(10, 10));
    EXPECT_FALSE(node_->isVisible());
    EXPECT_EQ(node_->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverStartsEachRoundWhereTheLastEndedAndNeverFinishes) {
    // The raw pointer serves both as a step and as the source of its own reverse; this works
    // because no frame drains the pool in between.
    engine::MoveBy* there = engine::MoveBy::create(1.0f, Point(10, 0));
    node_->runAction(engine::RepeatForever::create(engine::Sequence::create({there, there->reverse()})));
    frame(0);
    std::vector<float> xs;
    // One round lasts 2 s, out and back. Four half-second frames give 5, 10, 5, 0, and the fifth
    // is already 5 into the second round, so a new round loses no frame to its start.
    for (int i = 0; i < 5; ++i) {
        frame(0.5f);
        xs.push_back(node_->getPositionX());
    }
    EXPECT_EQ(xs, (std::vector<float>{5, 10, 5, 0, 5}));
    EXPECT_EQ(node_->numberOfRunningActions(), 1u);
}

TEST_F(ActionTest, ReverseUndoesByActionsAndCopyRunsIndependently) {
    EXPECT_EQ(engine::MoveTo::create(1, Point(1, 1))->reverse(), nullptr) << "a 'to' action knows only its end";
    // One step without a reverse, here ScaleTo, leaves the whole sequence without one.
    EXPECT_EQ(engine::Sequence::create({engine::MoveBy::create(1, Point()), engine::ScaleTo::create(1, 2)})->reverse(),
              nullptr);

    engine::ScaleBy* grow = engine::ScaleBy::create(0.2f, 4.0f);
    // Held here because reverse() is called on it only after four frames have drained the pool.
    engine::RefPtr<engine::Sequence> sequence(
        engine::Sequence::create({engine::MoveBy::create(0.2f, Point(6, 0)), grow}));
    node_->runAction(sequence.get());
    // One frame for the start and two for the 0.4 s of steps; the fourth leaves room for rounding.
    for (int i = 0; i < 4; ++i) frame(0.2f);
    EXPECT_EQ(node_->getPosition(), Point(6, 0));
    EXPECT_FLOAT_EQ(node_->getScale(), 4.0f);
    node_->runAction(sequence->reverse());
    for (int i = 0; i < 4; ++i) frame(0.2f);
    EXPECT_EQ(node_->getPosition(), Point(0, 0));
    // Undoing a scale by 4 means multiplying by a quarter, which brings 4 back to 1.
    EXPECT_FLOAT_EQ(node_->getScale(), 1.0f);

    auto other = engine::RefPtr<engine::Node>(engine::Node::create());
    scene_->addChild(other.get());
    engine::RefPtr<engine::MoveBy> original(engine::MoveBy::create(1.0f, Point(100, 0)));
    node_->runAction(original.get());
    frame(0);
    frame(0.5f);
    // Copied while the original is half way. The two frames below take the original from 0.5 s to
    // its end at 100, while the copy spends the first on its start and reaches only 50.
    other->runAction(original->copy());
    frame(0);
    frame(0.5f);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 100.0f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 50.0f) << "the copy starts afresh, apart from the original";
}

TEST_F(ActionTest, ActionsWaitWhileTheNodeIsOffStageAndStopOnCleanup) {
    node_->runAction(engine::MoveBy::create(1.0f, Point(100, 0)));
    frame(0);
    frame(0.25f);
    node_->retain();
    // Passing false skips the cleanup, so the action stays with the node and can resume later.
    scene_->removeChild(node_.get(), false);
    frame(0.25f);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 25.0f) << "paused while off stage";
    scene_->addChild(node_.get());
    node_->release();
    // The move goes on from 25 to 50 at once: coming back on stage costs no second start frame,
    // and the 0.25 s spent away is not caught up.
    frame(0.25f);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 50.0f);

    scene_->removeChild(node_.get(), true);
    EXPECT_EQ(node_->numberOfRunningActions(), 0u) << "removal with cleanup stops the actions";
}

TEST_F(ActionTest, ActionsByTagCanBeFoundAndStopped) {
    engine::Action* move = engine::MoveBy::create(1.0f, Point(100, 0));
    move->setTag(7);
    node_->runAction(move);
    EXPECT_EQ(node_->getActionByTag(7), move);
    frame(0);
    // Stopped after the start frame but before any time has passed, so x must still be 0 after the
    // half second that follows.
    node_->stopActionByTag(7);
    frame(0.5f);
    EXPECT_EQ(node_->getActionByTag(7), nullptr);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 0.0f);
}

class Ticker : public engine::Node {
public:
    // Records the time each call is given, so a test can check both how often the timer fired and
    // what it passed.
    void tick(float dt) { ticks.push_back(dt); }
    std::vector<float> ticks;
};

TEST_F(ActionTest, NodeTimersRunOnTheSteppedClockOnlyWhileOnStage) {
    // adopt takes over the reference that new created instead of adding another, which would leak
    // the node.
    auto ticker = engine::RefPtr<Ticker>::adopt(new Ticker());
    ticker->init();
    ticker->schedule(schedule_selector(Ticker::tick), 0.5f);
    for (int i = 0; i < 4; ++i) frame(0.25f);
    EXPECT_TRUE(ticker->ticks.empty()) << "a node off stage has its timers paused";

    scene_->addChild(ticker.get());
    // The second and fourth frames complete an interval, and each tick receives the whole 0.5 s
    // rather than the last frame's 0.25.
    for (int i = 0; i < 4; ++i) frame(0.25f);
    EXPECT_EQ(ticker->ticks, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_TRUE(ticker->isScheduled(schedule_selector(Ticker::tick)));
    ticker->unschedule(schedule_selector(Ticker::tick));
    for (int i = 0; i < 4; ++i) frame(0.25f);
    EXPECT_EQ(ticker->ticks.size(), 2u);

    // The 0.3 s delay runs out during the second frame; the two frames after it show that the
    // timer does not fire again.
    ticker->scheduleOnce(schedule_selector(Ticker::tick), 0.3f);
    for (int i = 0; i < 4; ++i) frame(0.25f);
    EXPECT_EQ(ticker->ticks.size(), 3u);
    scene_->removeChild(ticker.get(), true);
}

}  // namespace
