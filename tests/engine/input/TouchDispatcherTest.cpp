/*
 * The tests send touches through the shared dispatcher to recording delegates and compare the
 * journal with the expected order of calls. A delegate's answer to the began event decides whether
 * it hears the rest of that touch, while priority and the swallow flag decide who is asked. Most
 * tests reuse one touch object for every phase, because claims belong to a particular touch; the
 * last one goes in through the platform entry points, which identify touches by number.
 */
#include "engine/input/TouchDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"

namespace {

using Phase = engine::TouchDispatcher::Phase;
using Journal = std::vector<std::string>;

// Writes "<name> <event>" for each call; claims on began when told to.
class Recorder : public engine::TargetedTouchDelegate {
public:
    Recorder(Journal* journal, std::string name, bool claims = true)
        : journal_(journal), name_(std::move(name)), claims_(claims) {}
    bool onTouchBegan(engine::Touch*) override {
        journal_->push_back(name_ + " began");
        // The hook runs after the entry is written and before the answer is given, so whatever it
        // changes happens in the middle of a dispatch.
        if (onBegan) onBegan();
        return claims_;
    }
    void onTouchMoved(engine::Touch*) override { journal_->push_back(name_ + " moved"); }
    void onTouchEnded(engine::Touch*) override { journal_->push_back(name_ + " ended"); }
    void onTouchCancelled(engine::Touch*) override { journal_->push_back(name_ + " cancelled"); }
    std::function<void()> onBegan;

private:
    Journal* journal_;
    std::string name_;
    bool claims_;
};

class TouchDispatcherTest : public ::testing::Test {
protected:
    // The dispatcher is a single shared instance, so a registration left behind would receive the
    // touches of the next test. Draining the pool then lets go of objects autoreleased along the
    // way.
    void TearDown() override {
        dispatcher()->removeAllDelegates();
        engine::AutoreleasePool::shared().drain();
    }
    static engine::TouchDispatcher* dispatcher() { return engine::TouchDispatcher::getInstance(); }
    void send(Phase phase) { dispatcher()->touches(phase, {touch_.get()}); }

    // Holding a reference keeps the same touch alive from began to ended, also across a pool
    // drain.
    engine::RefPtr<engine::Touch> touch_{engine::Touch::create(1, 10, 10)};
    Journal journal_;
};

TEST_F(TouchDispatcherTest, LowerPriorityFirstAndAtEqualPriorityTheLatestRegistration) {
    // None of the three claims the touch, so each began travels down the whole list and the
    // journal shows the full order.
    Recorder late(&journal_, "late", false), early(&journal_, "early", false), first(&journal_, "first", false);
    dispatcher()->addTargetedDelegate(&early, 0, false);
    dispatcher()->addTargetedDelegate(&late, 0, false);
    dispatcher()->addTargetedDelegate(&first, -128, false);
    send(Phase::Began);
    EXPECT_EQ(journal_, (Journal{"first began", "late began", "early began"}));

    journal_.clear();
    // Moves a delegate that is already registered: -200 now sorts before -128, so the last one
    // becomes the first.
    dispatcher()->setPriority(-200, &early);
    send(Phase::Began);
    EXPECT_EQ(journal_, (Journal{"early began", "first began", "late began"}));
}

TEST_F(TouchDispatcherTest, OnlyClaimantsFollowTheTouchAndASwallowingClaimStopsIt) {
    struct Case {
        const char* name;
        // The swallow flag counts only together with a claim. In the last case front has the flag
        // but answers false, so back still gets the touch and is the only one to follow it.
        bool frontClaims;
        bool frontSwallows;
        Journal expected;
    };
    const Case cases[] = {
        {"swallowing claim", true, true, {"front began", "front moved", "front ended"}},
        {"claim that shares",
         true,
         false,
         {"front began", "back began", "front moved", "back moved", "front ended", "back ended"}},
        {"no claim", false, true, {"front began", "back began", "back moved", "back ended"}},
    };
    for (const Case& c : cases) {
        Journal journal;
        Recorder front(&journal, "front", c.frontClaims), back(&journal, "back");
        dispatcher()->addTargetedDelegate(&back, 10, true);
        // Registered second but with the lower priority value, 0 against 10, so front is asked
        // before back.
        dispatcher()->addTargetedDelegate(&front, 0, c.frontSwallows);
        for (Phase phase : {Phase::Began, Phase::Moved, Phase::Ended}) dispatcher()->touches(phase, {touch_.get()});
        // The touch is over: a stray move reaches nobody.
        dispatcher()->touches(Phase::Moved, {touch_.get()});
        EXPECT_EQ(journal, c.expected) << c.name;
        // Both recorders end with this pass of the loop, so they must be unregistered before the
        // next one sends touches.
        dispatcher()->removeAllDelegates();
    }
}

TEST_F(TouchDispatcherTest, ClaimingATouchCancelsItForEveryOtherHolder) {
    Recorder scroller(&journal_, "scroller"), button(&journal_, "button");
    dispatcher()->addTargetedDelegate(&scroller, 0, false);
    dispatcher()->addTargetedDelegate(&button, -10, false);
    send(Phase::Began);
    // Both delegates hold the touch here, since neither swallows it. The claim takes it from
    // button at once, so the cancellation comes before the next move and button hears nothing
    // more.
    dispatcher()->claimTouch(&scroller, touch_.get());
    send(Phase::Moved);
    send(Phase::Ended);
    EXPECT_EQ(journal_,
              (Journal{"button began", "scroller began", "button cancelled", "scroller moved", "scroller ended"}));
    // The end of a touch must also clear the list of claimed touches, or a finished touch would
    // still count as held.
    EXPECT_TRUE(dispatcher()->findHandler(&scroller)->getClaimedTouches().empty());
    EXPECT_TRUE(dispatcher()->findHandler(&button)->getClaimedTouches().empty());
}

TEST_F(TouchDispatcherTest, ACancelledTouchReachesItsClaimantsAsACancellation) {
    Recorder a(&journal_, "a"), b(&journal_, "b", false);
    dispatcher()->addTargetedDelegate(&a, 0, false);
    dispatcher()->addTargetedDelegate(&b, 1, false);
    send(Phase::Began);
    send(Phase::Cancelled);
    send(Phase::Ended);
    // Delegate b declined the touch, so it is not told of the cancellation. That cancellation ends
    // the touch, so the ended event sent after it reaches nobody.
    EXPECT_EQ(journal_, (Journal{"a began", "b began", "a cancelled"}));
}

TEST_F(TouchDispatcherTest, ChangesDuringADispatchApplyAfterIt) {
    Recorder remover(&journal_, "remover", false), removed(&journal_, "removed", false),
        added(&journal_, "added", false);
    // The delegate to be removed has priority 1 and is still waiting for its turn, while the new
    // one, at -5, belongs before the remover that is running.
    remover.onBegan = [&] {
        dispatcher()->removeDelegate(&removed);
        dispatcher()->addTargetedDelegate(&added, -5, false);
    };
    dispatcher()->addTargetedDelegate(&remover, 0, false);
    dispatcher()->addTargetedDelegate(&removed, 1, false);
    send(Phase::Began);
    EXPECT_EQ(journal_, (Journal{"remover began"})) << "a removed delegate is not called again, even at once";
    journal_.clear();
    // Without this the second began would remove and add the delegates once more.
    remover.onBegan = nullptr;
    send(Phase::Began);
    EXPECT_EQ(journal_, (Journal{"added began", "remover began"}));
}

TEST_F(TouchDispatcherTest, PlatformTouchesAreTrackedByIdAndUnknownOnesIgnored) {
    Recorder r(&journal_, "r");
    dispatcher()->addTargetedDelegate(&r, 0, true);
    const int ids[] = {3};
    const float xs[] = {5}, ys[] = {6};
    dispatcher()->handleTouchesMove(1, ids, xs, ys);  // never began
    // Only this call opens the touch. The repeated began with the same number and the second end
    // are dropped, which leaves one entry for each phase.
    dispatcher()->handleTouchesBegin(1, ids, xs, ys);
    dispatcher()->handleTouchesBegin(1, ids, xs, ys);  // a repeated began
    dispatcher()->handleTouchesMove(1, ids, xs, ys);
    dispatcher()->handleTouchesEnd(1, ids, xs, ys);
    dispatcher()->handleTouchesEnd(1, ids, xs, ys);
    EXPECT_EQ(journal_, (Journal{"r began", "r moved", "r ended"}));
}

}  // namespace
