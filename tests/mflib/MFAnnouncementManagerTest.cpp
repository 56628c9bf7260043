/*
 * Runs an announcement manager against the real director, touch dispatcher and Lua state, with a
 * recording banner in place of the designed one. Tests queue banners, advance time in fixed frames
 * through the main loop, send taps, and then compare the manager's state, the banner's geometry
 * and what the delegates recorded. Script behaviour is tested by exposing the manager as a Lua
 * global and reading results back from globals. The Lua state, director and dispatcher outlive a
 * test, so each one has to undo what it registered there. The last two tests use the real banner
 * design.
 */
#include "mflib/MFAnnouncementManager.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "LuaBridge.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaFunctionRegistry.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/render/GLView.h"
#include "engine/render/Image.h"
#include "engine/scene/Layer.h"
#include "mflib/MFAnnouncementDesign.h"
#include "support/GameLayer.h"
#include "support/LuaProbe.h"
#include "support/ScopedScreenSize.h"

namespace {

using luaprobe::global;
using luaprobe::luaState;
using luaprobe::runLua;

using engine::Point;

constexpr float kWidth = 1136.0f;
constexpr float kHeight = 640.0f;
constexpr float kBannerHeight = 76.0f;
// Length of one simulated frame in seconds. Seven of them make 0.35 s, just past the 0.3 s
// animations used below.
constexpr float kStep = 0.05f;

// A plain bar that remembers what it was asked to show.
class RecordingBanner : public MFAnnouncementNode {
public:
    // The banner is autoreleased, so the caller gets no reference of its own to release.
    static RecordingBanner* create() {
        auto* banner = new RecordingBanner();
        banner->initWithColor(engine::Color4B(0, 0, 0, 200), kWidth, kBannerHeight);
        return static_cast<RecordingBanner*>(banner->autorelease());
    }
    // Keeps only the title. The tests use the order of these calls as the order in which banners
    // came on screen.
    void setTitle(const std::string& title, const std::string&, engine::Texture2D*) override {
        titles.push_back(title);
    }
    std::vector<std::string> titles;
};

// Builds the manager from a template in one step and makes showNotification public. The template
// may be null, which one test uses.
class TestManager : public MFAnnouncementManager {
public:
    explicit TestManager(MFAnnouncementNode* banner) { initWithTemplate(banner); }
    using MFAnnouncementManager::showNotification;
};

// Records every state change and answers taps as told; may act on the manager while asked.
struct NativeDelegate : MFAnnouncementManagerDelegate {
    void announcementStateChanged(MFAnnouncementData*, int state) override { states.push_back(state); }
    bool announcementTouched(int tag) override {
        touchedTags.push_back(tag);
        if (onTouch) onTouch();
        return hideOnTouch;
    }
    // States in order of arrival, so a test can check that each transition was reported and
    // reported once.
    std::vector<int> states;
    std::vector<int> touchedTags;
    bool hideOnTouch = false;
    std::function<void()> onTouch;
};

class MFAnnouncementManagerTest : public ::testing::Test {
protected:
    // The Lua state is set up once and shared by all tests of the suite, so globals left behind
    // would be seen by the next one.
    static void SetUpTestSuite() { LuaBridge::initializeLua(); }

    void SetUp() override {
        banner = RecordingBanner::create();
        manager = new TestManager(banner);
        manager->setDelegate(&delegate);
        game = new GameLayer();
        game->init();
        // The game layer listens at priority 0, behind the banner. Its counter shows which touches
        // the banner let through.
        engine::TouchDispatcher::getInstance()->addTargetedDelegate(game, 0, true);
        // The stack height to compare with in TearDown, where a value left behind by any script
        // call shows up.
        luaHeight = lua_gettop(luaState());
        runLua("taps = {}");
    }

    // The order matters: the scripts' reference to the manager goes first, then its timers and the
    // game's touch registration, and only then are the objects released. A timer left scheduled
    // could otherwise fire in a later test for a manager that is gone.
    void TearDown() override {
        EXPECT_EQ(lua_gettop(luaState()), luaHeight);
        runLua("taps = nil manager = nil");
        engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(manager);
        engine::TouchDispatcher::getInstance()->removeDelegate(game);
        manager->release();
        game->release();
        // Frees the objects autoreleased during the test now, not in the middle of the next one.
        engine::AutoreleasePool::shared().drain();
    }

    // A script function recording what it is called with under `name`.
    static int recorder(const std::string& name) {
        // The function is built from source with the name written into it, so each call gives a
        // separate function and its entries read like "handler:42". Overwriting the global later
        // does no harm, since the registry keeps the stored one. The guard restores the stack.
        engine::LuaStackGuard guard(luaState());
        runLua("recorder__ = function(tag) taps[#taps + 1] = '" + name + ":' .. tostring(tag) end");
        lua_getglobal(luaState(), "recorder__");
        return engine::LuaFunctionRegistry::store(luaState(), -1);
    }

    // The manager as the scripts' global `manager`.
    void exposeManager() {
        engine::LuaStackGuard guard(luaState());
        // The pointer is pushed untyped next to a type name, so it is first cast to exactly the
        // class that name stands for.
        tolua_pushusertype(luaState(), static_cast<MFAnnouncementManager*>(manager), "MFAnnouncementManager");
        lua_setglobal(luaState(), "manager");
    }

    static void step(float seconds) {
        // The small allowance absorbs rounding in the summed floats. Without it, 0.35 s could run
        // eight frames instead of seven when the sum ends slightly below 0.35.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kStep) engine::Director::getInstance()->mainLoop(kStep);
    }

    // A tap at a point of the window, in view coordinates (origin top left).
    static void tap(float x, float y) {
        // Begin and end fall on the same point under one touch id. With the view's origin at the
        // top, y = 20 is 620 in scene coordinates, inside the banner's band from 564 to 640.
        const int ids[] = {1};
        const float xs[] = {x};
        const float ys[] = {y};
        engine::TouchDispatcher::getInstance()->handleTouchesBegin(1, ids, xs, ys);
        engine::TouchDispatcher::getInstance()->handleTouchesEnd(1, ids, xs, ys);
    }

    // With append false the banner is shown at once in place of the current one; with true it
    // waits behind those already queued.
    MFAnnouncementData* add(const std::string& title, bool animated, bool append, float duration, int tag = 0) {
        return manager->addWithTitleAndImage(title, "message", "", tag, animated, append, duration);
    }

    // First of the members, so the view is set before the others and put back after them.
    ScopedScreenSize screen{kWidth, kHeight};
    RecordingBanner* banner = nullptr;
    TestManager* manager = nullptr;
    GameLayer* game = nullptr;
    NativeDelegate delegate;
    int luaHeight = 0;
};

TEST_F(MFAnnouncementManagerTest, DefaultsSlideDownFromTheTopStayFiveSecondsAndSlideBackUp) {
    EXPECT_EQ(manager->getPositioning(), MFAnnouncementPositionTop);
    add("A", true, true, 0);
    EXPECT_EQ(manager->getState(), MFAnnouncementStateAppearing);
    // The position is the banner's lower edge here, so at y = 640 the whole bar lies above the
    // window.
    EXPECT_EQ(banner->getPosition(), Point(0, kHeight)) << "starts beyond the top edge";
    EXPECT_TRUE(banner->isVisible());
    step(0.35f);
    EXPECT_EQ(manager->getState(), MFAnnouncementStateShowing);
    // 640 - 76 = 564, which puts the bar's upper edge exactly on the window's.
    EXPECT_FLOAT_EQ(banner->getPositionY(), kHeight - kBannerHeight);
    EXPECT_FLOAT_EQ(manager->getShowingTime(), 5.0f) << "a duration of 0 stands for 5 s";
    // At 4.85 s in total the five seconds are not over yet. The next 0.6 s carry the clock past
    // them, but not past the end of the slide out.
    step(4.5f);
    EXPECT_EQ(manager->getState(), MFAnnouncementStateShowing);
    step(0.6f);
    EXPECT_EQ(manager->getState(), MFAnnouncementStateHiding);
    step(0.35f);
    EXPECT_EQ(manager->getState(), MFAnnouncementStateIdle);
    EXPECT_FLOAT_EQ(banner->getPositionY(), kHeight);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(manager->getAnnouncements()->count(), 0u);
    EXPECT_EQ(delegate.states, (std::vector<int>{MFAnnouncementStateAppearing, MFAnnouncementStateShowing,
                                                 MFAnnouncementStateHiding, MFAnnouncementStateIdle}));
}

TEST_F(MFAnnouncementManagerTest, AnimationsStartAndEndWhereThePositionAndTypeSay) {
    struct Case {
        int positioning;
        int type;
        Point anchor, start, end;
        float startScale, endScale;
    };
    const float mid = kWidth * 0.5f;
    // A slide moves the bar by its own height and leaves the scale at 1. Scaling keeps the bar at
    // its edge and changes only the size, from 0.0001 to 0.9999, around an anchor in the middle of
    // that edge.
    const Case cases[] = {
        {MFAnnouncementPositionTop, MFAnnouncementAnimSlide, {0, 0}, {0, kHeight}, {0, kHeight - kBannerHeight}, 1, 1},
        {MFAnnouncementPositionBottom, MFAnnouncementAnimSlide, {0.5f, 0}, {mid, -kBannerHeight}, {mid, 0}, 1, 1},
        {MFAnnouncementPositionBottom, MFAnnouncementAnimScale, {0.5f, 0}, {mid, 0}, {mid, 0}, 0.0001f, 0.9999f},
        {MFAnnouncementPositionTop,
         MFAnnouncementAnimScale,
         {0.5f, 1},
         {mid, kHeight},
         {mid, kHeight},
         0.0001f,
         0.9999f},
    };
    // All cases share one manager, so each pass must end idle before the next changes the position
    // and type.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "positioning " << c.positioning << " type " << c.type);
        manager->setPositioning(c.positioning);
        manager->setAnimationType(c.type, 0.3f);
        add("A", true, false, 1.0f);
        EXPECT_EQ(banner->getAnchorPoint(), c.anchor);
        EXPECT_EQ(banner->getPosition(), c.start);
        EXPECT_NEAR(banner->getScaleX(), c.startScale, 1e-6);
        step(0.35f);
        EXPECT_EQ(manager->getState(), MFAnnouncementStateShowing);
        EXPECT_NEAR(banner->getPositionX(), c.end.x, 1e-3);
        EXPECT_NEAR(banner->getPositionY(), c.end.y, 1e-3);
        EXPECT_NEAR(banner->getScaleX(), c.endScale, 1e-3);
        // Hides the banner before its second is up, so the pass does not wait for the timer.
        manager->hideNotificationScheduler(0);
        step(0.4f);
        EXPECT_EQ(manager->getState(), MFAnnouncementStateIdle);
        EXPECT_NEAR(banner->getPositionY(), c.start.y, 1e-3) << "the out-animation is the in-animation reversed";
    }
}

TEST_F(MFAnnouncementManagerTest, ABannerOfANewTemplateSlidesExactlyIntoItsBand) {
    auto* taller = RecordingBanner::create();
    taller->setContentSize(engine::Size(kWidth, 120.0f));
    manager->setTemplate(taller);
    add("A", true, true, 1.0f);
    step(0.35f);
    EXPECT_EQ(manager->getState(), MFAnnouncementStateShowing);
    // The band follows the new template's height: 640 - 120 = 520, up to 640. A manager still
    // using the first banner's 76 would leave the bar partly outside.
    EXPECT_FLOAT_EQ(taller->boundingBox().getMinY(), kHeight - 120.0f);
    EXPECT_FLOAT_EQ(taller->boundingBox().getMaxY(), kHeight);
    manager->hideNotificationScheduler(0);
    step(0.4f);
    EXPECT_FLOAT_EQ(taller->boundingBox().getMinY(), kHeight) << "and slides out of sight again";
}

TEST_F(MFAnnouncementManagerTest, AStillBannerAfterAScaledOneShowsAtFullSize) {
    manager->setAnimationType(MFAnnouncementAnimScale, 0.3f);
    add("scaled", true, true, 1.0f);
    // Scaling in, one second on screen and scaling out take 1.6 s, so 1.8 s is enough to become
    // idle.
    step(1.8f);
    ASSERT_EQ(manager->getState(), MFAnnouncementStateIdle);
    add("still", false, true, 1.0f);
    // The animation out has left the shared banner node at almost zero scale. A banner shown
    // without animation has to set the size back itself, and to exactly 1.
    EXPECT_EQ(banner->getScaleX(), 1.0f);
    EXPECT_EQ(banner->getAnchorPoint(), Point(0.5f, 1.0f));
    EXPECT_EQ(banner->getPosition(), Point(kWidth * 0.5f, kHeight));
}

// When each title came on screen, in seconds from the first add.
std::vector<std::pair<std::string, float>> showTimes(RecordingBanner* banner, float seconds) {
    // Looks at the recorded titles before each frame, so a time is exact to one frame. The index
    // seen marks the first title not yet noted, which relies on the list only growing.
    std::vector<std::pair<std::string, float>> shown;
    std::size_t seen = 0;
    for (float t = 0.0f; t < seconds; t += kStep) {
        for (; seen < banner->titles.size(); ++seen) shown.emplace_back(banner->titles[seen], t);
        engine::Director::getInstance()->mainLoop(kStep);
    }
    return shown;
}

TEST_F(MFAnnouncementManagerTest, AppendedBannersShowOneAfterAnotherEachForItsDuration) {
    add("A", false, true, 0);
    add("B", false, true, 2.0f);
    add("C", false, true, 1.0f);
    EXPECT_EQ(banner->titles, std::vector<std::string>{"A"}) << "the others wait their turn";
    const auto shown = showTimes(banner, 9.0f);
    ASSERT_EQ(shown.size(), 3u);
    // A has duration 0 and stays the default 5 s, B follows for 2 s, and C starts at 7 s. C is
    // gone at about 8 s, within the 9 s observed.
    const std::pair<const char*, float> expected[] = {{"A", 0.0f}, {"B", 5.0f}, {"C", 7.0f}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shown[i].first, expected[i].first);
        // A banner goes when its timer fires and the next comes one update later.
        EXPECT_NEAR(shown[i].second, expected[i].second, 0.25f) << expected[i].first;
    }
    EXPECT_EQ(manager->getState(), MFAnnouncementStateIdle);
}

TEST_F(MFAnnouncementManagerTest, ShowingAtOnceDropsTheShownOneAndKeepsTheRestInOrder) {
    add("A", false, true, 1.0f);
    add("B", false, true, 1.0f);
    add("C", false, true, 1.0f);
    step(0.5f);
    // A is halfway through its second and is dropped for good. D takes its place ahead of B and C,
    // and the three remaining seconds fit into the 4 s that follow.
    add("D", false, false, 1.0f);
    EXPECT_EQ(manager->getCurrentNotification()->getTitle(), "D");
    step(4.0f);
    EXPECT_EQ(banner->titles, (std::vector<std::string>{"A", "D", "B", "C"}));
    EXPECT_EQ(manager->getAnnouncements()->count(), 0u);
}

TEST_F(MFAnnouncementManagerTest, ATapOnTheBannerIsSwallowedAndReportedWithTheTagButTheBannerStays) {
    manager->setLuaDelegate(recorder("delegate"));
    MFAnnouncementData* data = add("A", false, true, 3.0f, 42);
    data->setLuaHandler(recorder("handler"));
    ASSERT_EQ(manager->getState(), MFAnnouncementStateShowing);
    // The handlers are sorted by priority, so the front one is asked first.
    const auto handlers = engine::TouchDispatcher::getInstance()->getTargetedHandlers();
    ASSERT_FALSE(handlers.empty());
    EXPECT_EQ(handlers.front()->getPriority(), MFAnnouncementManager::kTouchPriority) << "asked before everyone";

    tap(300, 20);  // on the banner along the top edge
    EXPECT_EQ(game->began, 0) << "swallowed";
    EXPECT_EQ(delegate.touchedTags, std::vector<int>{42});
    runLua("result = table.concat(taps, ',')");
    // The delegate's function runs before the banner's own handler, and both get the tag.
    EXPECT_EQ(global("result"), "delegate:42,handler:42");
    EXPECT_EQ(manager->getState(), MFAnnouncementStateShowing) << "a tap alone does not hide it";

    // y = 300 is 340 in scene coordinates, well below the banner's lower edge at 564.
    tap(300, 300);  // the game below
    EXPECT_EQ(game->began, 1);
    EXPECT_EQ(delegate.touchedTags.size(), 1u);

    delegate.hideOnTouch = true;
    tap(300, 20);
    // The banner was added without animation, so it is gone within the tap itself and no frame has
    // to run.
    EXPECT_EQ(manager->getState(), MFAnnouncementStateIdle) << "the native delegate may ask to hide it";
    tap(300, 20);
    EXPECT_EQ(game->began, 2) << "with no banner up the touch reaches the game";
}

TEST_F(MFAnnouncementManagerTest, HidingWithNothingShownDoesNothingAndTwiceHidesOnlyTheCurrentBanner) {
    manager->hideNotificationScheduler(0);
    EXPECT_TRUE(delegate.states.empty());
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "still");
        add("A", animated, true, 2.0f);
        add("B", animated, true, 2.0f);
        step(0.4f);
        manager->hideNotificationScheduler(0);
        // The second call arrives while the first is being carried out or just after it. It must
        // not take B, which is next in line.
        manager->hideNotificationScheduler(0);
        step(0.5f);
        ASSERT_NE(manager->getCurrentNotification(), nullptr);
        EXPECT_EQ(manager->getCurrentNotification()->getTitle(), "B");
        // A has left the queue and B, now on screen, still counts as part of it.
        EXPECT_EQ(manager->getAnnouncements()->count(), 1u);
        step(3.0f);
        EXPECT_EQ(manager->getState(), MFAnnouncementStateIdle);
        banner->titles.clear();
    }
}

TEST_F(MFAnnouncementManagerTest, AScriptDelegateThatHidesOrQueuesReadsOnlyTheTappedBanner) {
    exposeManager();
    const char* const delegates[] = {
        // Puts another banner in front, which frees the tapped one, and hides that one too.
        "function(tag) taps[#taps + 1] = 'delegate:' .. tag "
        "  manager:addWithTitleAndImage('D', 'm', '', 7, false, false, 1, function(t) taps[#taps + 1] = 'D:' .. t end) "
        "  manager:hideNotificationScheduler() end",
        // Hides the tapped banner twice while the next one waits.
        "function(tag) taps[#taps + 1] = 'delegate:' .. tag manager:hideNotificationScheduler() "
        "  manager:hideNotificationScheduler() end",
    };
    for (const char* code : delegates) {
        SCOPED_TRACE(code);
        runLua("taps = {}");
        {
            // The guard sits in its own block, so the function pushed for storing is off the stack
            // before the banners are added.
            engine::LuaStackGuard guard(luaState());
            runLua(std::string("scriptDelegate__ = ") + code);
            lua_getglobal(luaState(), "scriptDelegate__");
            manager->setLuaDelegate(engine::LuaFunctionRegistry::store(luaState(), -1));
        }
        add("A", false, true, 3.0f, 1)->setLuaHandler(recorder("A"));
        add("B", false, true, 3.0f, 2)->setLuaHandler(recorder("B"));
        tap(300, 20);
        runLua("result = table.concat(taps, ',')");
        // In the first script the tapped banner is freed while the delegate is still running. The
        // manager therefore has to use a tag and handler taken before the call, and neither D's
        // nor B's handler may run.
        EXPECT_EQ(global("result"), "delegate:1,A:1") << "the tapped banner's tag and handler, no other";
        step(0.2f);
        ASSERT_NE(manager->getCurrentNotification(), nullptr);
        EXPECT_EQ(manager->getCurrentNotification()->getTitle(), "B") << "only the tapped banner went";
        // Hides B and drains the pool, so the second script starts with an empty queue and no
        // leftovers of the first.
        manager->hideNotificationScheduler(0);
        step(0.2f);
        engine::AutoreleasePool::shared().drain();
    }
}

TEST_F(MFAnnouncementManagerTest, ScriptsQueueWithOrWithoutAFunctionAndReadTheData) {
    exposeManager();
    runLua(
        "data = manager:addWithTitleAndImage('Title', 'Message', '', 9, false, true, 2, "
        "  function(tag) taps[#taps + 1] = 'f:' .. tag end) "
        "read = data:getTitle() .. '/' .. data:getMessage() .. '/' .. data:getTag() "
        "plain = manager:addWithTitleAndImage('Next', 'one', '', 3, false, true, 1) "
        "manager:setShowingTime(2.5) shown = manager:getShowingTime()");
    EXPECT_EQ(global("read"), "Title/Message/9");
    EXPECT_EQ(global("shown"), "2.5");
    ASSERT_EQ(manager->getAnnouncements()->count(), 2u);
    auto* withFunction = static_cast<MFAnnouncementData*>(manager->getAnnouncements()->objectAtIndex(0));
    auto* without = static_cast<MFAnnouncementData*>(manager->getAnnouncements()->objectAtIndex(1));
    EXPECT_GT(withFunction->getLuaHandler(), 0) << "the form with the function is tried first";
    EXPECT_EQ(without->getLuaHandler(), 0);
    EXPECT_FLOAT_EQ(without->getDuration(), 1.0f);
    tap(300, 20);
    // The Lua variables are cleared because they would otherwise keep referring to the banners'
    // data after the test.
    runLua("result = table.concat(taps, ',') data = nil plain = nil");
    // Both banners are queued, but the tap reaches only the function of the one on screen.
    EXPECT_EQ(global("result"), "f:9");
}

TEST_F(MFAnnouncementManagerTest, ScriptsCountTheQueuedBannersOfATagAndReadTheOneOnScreen) {
    exposeManager();
    runLua(
        "manager:addWithTitleAndImage('A', 'm', '', 4, false, true, 1) "
        "manager:addWithTitleAndImage('B', 'm', '', 7, false, true, 1) "
        "manager:addWithTitleAndImage('C', 'm', '', 4, false, true, 1) "
        "counts = manager:countAnnouncementsWithTag(4) .. ',' .. manager:countAnnouncementsWithTag(7) .. ',' .. "
        "  manager:countAnnouncementsWithTag(5) "
        "current = manager:getCurrentNotification():getTitle()");
    // The tags queued are 4, 7 and 4, and nothing carries tag 5, which counts as 0 rather than
    // failing.
    EXPECT_EQ(global("counts"), "2,1,0");
    EXPECT_EQ(global("current"), "A") << "the one on screen is counted and readable";
    step(1.1f);
    runLua(
        "counts = manager:countAnnouncementsWithTag(4) .. ',' .. manager:countAnnouncementsWithTag(7) "
        "current = manager:getCurrentNotification():getTitle()");
    EXPECT_EQ(global("counts"), "1,1") << "a banner that went is no longer counted";
    EXPECT_EQ(global("current"), "B");
    // Empties the queue behind the manager's back while B is on screen. Hiding must cope with
    // that, and scripts then get nil as the current banner.
    manager->getAnnouncements()->removeAllObjects();
    manager->hideNotificationScheduler(0);
    runLua("none = tostring(manager:getCurrentNotification()) counts = manager:countAnnouncementsWithTag(4)");
    EXPECT_EQ(global("none"), "nil");
    EXPECT_EQ(global("counts"), "0");
    runLua("counts = nil current = nil none = nil");
}

TEST_F(MFAnnouncementManagerTest, ScriptsTakeWaitingBannersOfATagOutButNeverTheOneOnScreen) {
    exposeManager();
    runLua(
        "manager:addWithTitleAndImage('A', 'm', '', 4, false, true, 1) "
        "manager:addWithTitleAndImage('B', 'm', '', 7, false, true, 1) "
        "manager:addWithTitleAndImage('C', 'm', '', 4, false, true, 1) "
        "manager:addWithTitleAndImage('D', 'm', '', 4, false, true, 1) "
        "removed = manager:removeWaitingAnnouncementsWithTag(4) .. ',' .. "
        "  manager:removeWaitingAnnouncementsWithTag(5) .. ',' .. manager:countAnnouncementsWithTag(4)");
    // Of A, C and D with tag 4, the two waiting ones are taken out and A stays, so the count
    // afterwards is 1. Tag 5 removes nothing.
    EXPECT_EQ(global("removed"), "2,0,1") << "the shown one of the tag stays";
    EXPECT_EQ(manager->getCurrentNotification()->getTitle(), "A");
    step(1.1f);
    EXPECT_EQ(manager->getCurrentNotification()->getTitle(), "B") << "the next one is the other tag's";
    step(1.1f);
    EXPECT_EQ(manager->getAnnouncements()->count(), 0u);
    // C and D never came on screen, and removing them did not disturb B's turn.
    EXPECT_EQ(banner->titles, (std::vector<std::string>{"A", "B"}));
    runLua("removed = nil");
}

TEST_F(MFAnnouncementManagerTest, WithoutATemplateBannersAreLoggedAndIgnored) {
    // adopt takes over the reference that new created, so the manager is freed at the end of the
    // scope without a release call.
    engine::RefPtr<TestManager> bare = engine::RefPtr<TestManager>::adopt(new TestManager(nullptr));
    testing::internal::CaptureStderr();
    // The call returns null instead of data, so a caller cannot go on to set a handler on a banner
    // that will not be shown.
    EXPECT_EQ(bare->addWithTitleAndImage("Hello", "there", "", 0, false, true, 0), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "MFAnnouncementManager not initialized, ignoring Hello there"),
              std::string::npos);
}

TEST_F(MFAnnouncementManagerTest, TheDesignIsAWindowWideTranslucentBarWithAThirtyTwoPointIcon) {
    testing::internal::CaptureStderr();  // the default icon is an app resource, not here
    engine::RefPtr<MFAnnouncementDesign> design(MFAnnouncementDesign::create());
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(design);
    EXPECT_EQ(design->getContentSize(), engine::Size(kWidth, kBannerHeight));
    EXPECT_EQ(design->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(design->getOpacity(), 200);
    EXPECT_EQ(design->getTitleLabel()->getPosition(), Point(52, 38));
    EXPECT_EQ(design->getMessageLabel()->getPosition(), Point(52, 0));
    EXPECT_EQ(design->getImage()->getPosition(), Point(26, 38));
    const struct {
        const char* name;
        engine::LabelTTF* label;
        float size;
    } labels[] = {
        {"title", design->getTitleLabel(), 24.0f},
        {"message", design->getMessageLabel(), 30.0f},
    };
    for (const auto& l : labels) {
        EXPECT_EQ(l.label->getFontName(), "Arial") << l.name;
        EXPECT_EQ(l.label->getFontSize(), l.size) << l.name;
        EXPECT_EQ(l.label->getColor(), engine::Color3B(255, 255, 255)) << l.name;
    }
    // One wide, one exact and one tall image. Each side is scaled on its own to 32 points: 64 by
    // 16 gets 0.5 and 2, 10 by 100 gets 3.2 and 0.32, so proportions are not kept.
    for (const auto& [w, h] : {std::pair{64, 16}, std::pair{32, 32}, std::pair{10, 100}}) {
        engine::RefPtr<engine::Texture2D> texture = engine::RefPtr<engine::Texture2D>::adopt(new engine::Texture2D());
        ASSERT_TRUE(texture->initWithImage(
            engine::Image(w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 255))));
        design->setTitle("Title", "Message", texture.get());
        EXPECT_FLOAT_EQ(design->getImage()->getScaleX() * w, 32.0f);
        EXPECT_FLOAT_EQ(design->getImage()->getScaleY() * h, 32.0f);
    }
    EXPECT_EQ(design->getTitleLabel()->getString(), "Title");
    EXPECT_EQ(design->getMessageLabel()->getString(), "Message");
}

// Each banner shows its own icon or none: one whose image cannot load does not keep the icon
// of the banner before it.
TEST_F(MFAnnouncementManagerTest, ABannerWhoseIconCannotLoadShowsNoIcon) {
    testing::internal::CaptureStderr();  // the default icon and the missing one are logged
    engine::RefPtr<MFAnnouncementDesign> design(MFAnnouncementDesign::create());
    ASSERT_TRUE(design);
    engine::RefPtr<TestManager> designed = engine::RefPtr<TestManager>::adopt(new TestManager(design.get()));
    engine::RefPtr<engine::Texture2D> icon = engine::RefPtr<engine::Texture2D>::adopt(new engine::Texture2D());
    ASSERT_TRUE(icon->initWithImage(engine::Image(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255))));
    // Rows with and without an icon alternate, so an icon left over from the row before would be
    // noticed.
    const struct {
        const char* name;
        bool withIcon;
    } banners[] = {
        {"an icon", true},
        {"a missing icon", false},
        {"an icon again", true},
        {"no media", false},
    };
    for (const auto& b : banners) {
        // Only the missing icon goes through the file path, where loading fails. The row without
        // media hands over a null texture directly.
        if (b.withIcon || std::string(b.name) == "no media") {
            designed->addWithTitleAndTexture(b.name, "message", b.withIcon ? icon.get() : nullptr, 0, false, false);
        } else {
            designed->addWithTitleAndImage(b.name, "message", "images/no-such-icon.png", 0, false, false, 0);
        }
        EXPECT_EQ(design->getTitleLabel()->getString(), b.name);
        EXPECT_EQ(design->getImage()->isVisible(), b.withIcon) << b.name;
        // The texture is compared only for rows that show one; for the others being invisible is
        // enough.
        if (b.withIcon) {
            EXPECT_EQ(design->getImage()->getTexture(), icon.get()) << b.name;
        }
    }
    testing::internal::GetCapturedStderr();
    // TearDown cleans up only after the fixture's manager. This one's timers and touch
    // registration have to go before its last reference does.
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(designed.get());
    engine::TouchDispatcher::getInstance()->removeDelegate(designed.get());
}

}  // namespace
