/*
 * The tests run Lua snippets against the engine's bindings, drive the engine from C++ with stepped
 * frames, touches and keys, and then read the outcome back from Lua globals or from rendered
 * pixels. The fixture publishes the running scene as a global, so a snippet only has to add nodes
 * to it. Each snippet is a chunk of its own, so whatever a later snippet or check needs must be
 * global. After each test the Lua stack must be as high as it was at the start.
 */
#include "engine/lua/EngineBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/ScriptScheduler.h"
#include "tests/engine/GlTestContext.h"

namespace {

using enginetest::kBlue;
using enginetest::kGreen;
using enginetest::kRed;

// Scripts build on the running scene of the GL fixture through the engine's own bindings.
class EngineBindingsGlTest : public enginetest::GlTest {
protected:
    // The base fixture goes first, because the last step asks the director for its running scene.
    // The stack height is noted before any script of the test has run.
    void SetUp() override {
        GlTest::SetUp();
        lua_ = engine::LuaEngine::defaultEngine();
        engine::ScriptEngineManager::sharedManager()->setScriptEngine(lua_);
        top_ = lua_->getLuaStack()->getTop();
        run("scene = Director:getInstance():getRunningScene()");
    }
    // The stack is checked while the script engine is still registered, and the base fixture is
    // taken down last, in the reverse order of SetUp.
    void TearDown() override {
        EXPECT_EQ(lua_->getLuaStack()->getTop(), top_) << "the Lua stack is balanced";
        engine::ScriptEngineManager::sharedManager()->removeScriptEngine();
        GlTest::TearDown();
    }
    // A failed assertion leaves only this helper, not the test that called it, so later steps
    // still run after a script error.
    void run(const std::string& code) { ASSERT_EQ(lua_->executeString(code.c_str()), 0) << code; }
    // Stores the expression in a global and reads it from there, popping the value so that the
    // stack stays balanced. Anything Lua cannot convert to a number comes back as 0.
    double number(const std::string& expression) {
        run("__value = " + expression);
        lua_State* state = lua_->getLuaStack()->getLuaState();
        lua_getglobal(state, "__value");
        const double value = lua_tonumber(state, -1);
        lua_pop(state, 1);
        return value;
    }
    // The conversion is done by tostring within Lua, so nil and booleans arrive as text. Without
    // it lua_tostring would return a null pointer for them, which a std::string cannot be built
    // from.
    std::string text(const std::string& expression) {
        run("__value = tostring(" + expression + ")");
        lua_State* state = lua_->getLuaStack()->getLuaState();
        lua_getglobal(state, "__value");
        std::string value = lua_tostring(state, -1);
        lua_pop(state, 1);
        return value;
    }
    static void touch(void (engine::TouchDispatcher::*phase)(int, const int[], const float[], const float[]), float x,
                      float y) {
        const int id[] = {0};
        // Tests give y measured from the bottom, as scripts see it, while the platform entry
        // points count from the top, so it is flipped here. The touch number is fixed at 0, so a
        // touch has to end before the next one begins.
        const float xs[] = {x}, ys[] = {kHeight - y};
        (engine::TouchDispatcher::getInstance()->*phase)(1, id, xs, ys);
    }

    engine::LuaEngine* lua_ = nullptr;
    int top_ = 0;
};

TEST_F(EngineBindingsGlTest, ScriptsBuildAScreenOfLayersSpritesAndLabels) {
    run("redFile = '" + writePng("lua_red.png", 8, 8, kRed) + "'");
    // The label and the missing sprite are globals because checks read them later; the layer and
    // the red sprite can be local, since the scene holds them as children.
    run(R"(
        local back = LayerColor:create(Color4B(0, 0, 255, 255), 64, 32)
        scene:addChild(back, -1)
        local sprite = Sprite:create(redFile)
        sprite:setPosition(Point(40, 48))
        sprite:setScale(2)
        scene:addChild(sprite, 0, 42)
        label = LabelTTF:create("Hello", "Arial", 16)
        label:setAnchorPoint(Point(0, 0))
        scene:addChild(label)
        missing = Sprite:create("no/such/file.png")
    )");
    frame();
    EXPECT_EQ(pixel(5, 5), kBlue);
    EXPECT_EQ(pixel(40, 48), kRed);
    // The 8 pixel image doubled about (40, 48) covers x 32 to 48 and y 40 to 56. Unscaled it would
    // start at (36, 44), so this point would not be red.
    EXPECT_EQ(pixel(33, 41), kRed) << "scaled by 2 about its centre";
    // The content size stays 8, because scaling a node does not change it.
    EXPECT_EQ(number("scene:getChildByTag(42):getContentSize().width"), 8);
    EXPECT_GT(number("label:getContentSize().width"), 20);
    EXPECT_EQ(text("label:getString()"), "Hello");
    EXPECT_EQ(text("missing"), "nil");
    // The layer, the sprite and the label; the sprite with no file came back as nil and was not
    // added.
    EXPECT_EQ(number("scene:getChildrenCount()"), 3);
}

TEST_F(EngineBindingsGlTest, ScriptActionsRunOnTheSteppedClockAndCallBack) {
    run(R"(
        calls = 0
        node = Node:create()
        scene:addChild(node)
        node:runAction(Sequence:create(
            MoveBy:create(0.5, Point(10, 0)),
            CallFunc:create(function() calls = calls + 1 end),
            MoveTo:create(0.5, Point(10, 20)),
            Hide:create()))
    )");
    // With a frame of zero length first, the next 0.25 s is half of the 0.5 s move, so x is 10 *
    // 0.25 / 0.5 = 5.
    frame(0);
    frame(0.25f);
    EXPECT_EQ(number("node:getPositionX()"), 5);
    EXPECT_EQ(number("calls"), 0);
    // The move ends exactly here, and the instant action after it runs in the same frame.
    frame(0.25f);
    EXPECT_EQ(number("calls"), 1);
    // Completes the second move and with it the whole sequence: the node is hidden, no action is
    // left running, and the callback has not been called again.
    frame(0.5f);
    EXPECT_EQ(number("node:getPositionY()"), 20);
    EXPECT_EQ(text("node:isVisible()"), "false");
    EXPECT_EQ(number("node:numberOfRunningActions()"), 0);
    EXPECT_EQ(number("calls"), 1);
}

TEST_F(EngineBindingsGlTest, TouchesReachTheLayersScriptHandlerWhichClaimsThemByItsAnswer) {
    // The answer to began is the comparison itself, so a touch at x 10 is claimed and one at x 50
    // is refused.
    run(R"(
        events = {}
        layer = Layer:create()
        layer:registerScriptTouchHandler(function(event, x, y)
            events[#events + 1] = string.format("%s %d %d", event, x, y)
            return x < 32
        end, false, 0, true)
        layer:setTouchEnabled(true)
        scene:addChild(layer)
    )");
    touch(&engine::TouchDispatcher::handleTouchesBegin, 10, 20);
    touch(&engine::TouchDispatcher::handleTouchesMove, 12, 22);
    touch(&engine::TouchDispatcher::handleTouchesEnd, 12, 22);
    touch(&engine::TouchDispatcher::handleTouchesBegin, 50, 20);  // refused: no moves or end follow
    touch(&engine::TouchDispatcher::handleTouchesEnd, 50, 20);
    EXPECT_EQ(text("table.concat(events, ',')"), "began 10 20,moved 12 22,ended 12 22,began 50 20");

    // Taking the layer off the scene must also stop its touches, although the script still holds
    // it in a global and its handler was not unregistered.
    run("layer:removeFromParentAndCleanup(true)");
    touch(&engine::TouchDispatcher::handleTouchesBegin, 10, 20);
    touch(&engine::TouchDispatcher::handleTouchesEnd, 10, 20);
    EXPECT_EQ(number("#events"), 4) << "a layer off stage hears no touches";
}

TEST_F(EngineBindingsGlTest, ANumberAnswersYesUnlessItIsZeroAndMultiTouchHandlersGetATable) {
    // In Lua the number 0 counts as true, so the binding has to treat it as a refusal itself. The
    // second handler is registered for multi-touch and gets a flat table with x, y and the touch
    // number for each touch.
    run(R"(
        answers = {}
        layer = Layer:create()
        layer:registerScriptTouchHandler(function(event, x, y)
            answers[#answers + 1] = event
            return (x < 32) and 1 or 0
        end)
        layer:setTouchEnabled(true)
        scene:addChild(layer)
        multi = Layer:create()
        multi:registerScriptTouchHandler(function(event, touches)
            answers[#answers + 1] = event .. " " .. table.concat(touches, " ")
        end, true, 10)
        multi:setTouchEnabled(true)
        scene:addChild(multi)
    )");
    touch(&engine::TouchDispatcher::handleTouchesBegin, 50, 20);
    touch(&engine::TouchDispatcher::handleTouchesEnd, 50, 20);
    touch(&engine::TouchDispatcher::handleTouchesBegin, 10, 20);
    touch(&engine::TouchDispatcher::handleTouchesEnd, 10, 20);
    // At x 50 the first layer answers 0, so it has no ended entry; at x 10 it answers 1 and has
    // one. The multi-touch layer, at priority 10, is called after it and gets both phases either
    // way.
    EXPECT_EQ(text("table.concat(answers, ',')"),
              "began,began 50 20 0,ended 50 20 0,began,began 10 20 0,ended,ended 10 20 0");
    EXPECT_EQ(number("layer:getTouchPriority()"), 0);
    EXPECT_EQ(number("multi:getTouchPriority()"), 10);
}

TEST_F(EngineBindingsGlTest, MenuItemsCallTheirTapHandlerWithTagAndItem) {
    run("greenFile = '" + writePng("lua_green.png", 16, 16, kGreen) + "'");
    // The tag is read twice, from the argument and from the sender, which shows that the handler
    // receives the item itself and not just its number.
    run(R"(
        taps = {}
        local item = MenuItemImage:create(greenFile, greenFile)
        item:setTag(5)
        item:registerScriptTapHandler(function(tag, sender)
            taps[#taps + 1] = tag .. " " .. tostring(sender:getTag())
        end)
        local items = Array:create()
        items:addObject(item)
        scene:addChild(Menu:createWithArray(items))
    )");
    frame();
    EXPECT_EQ(pixel(32, 32), kGreen);
    // A tap takes a press and a release on the item, here at the centre of the green image checked
    // above, and leads to one call.
    touch(&engine::TouchDispatcher::handleTouchesBegin, 32, 32);
    touch(&engine::TouchDispatcher::handleTouchesEnd, 32, 32);
    EXPECT_EQ(text("table.concat(taps, ',')"), "5 5");
}

TEST_F(EngineBindingsGlTest, NodeEventsUpdatesAndKeysReachScriptHandlers) {
    // One journal takes the events of all three handlers, so the check covers their order relative
    // to each other as well as their arrival.
    run(R"(
        journal = {}
        node = Layer:create()
        node:registerScriptHandler(function(event) journal[#journal + 1] = event end)
        node:scheduleUpdateWithPriorityLua(function(dt) journal[#journal + 1] = string.format("%.2f", dt) end, 0)
        node:registerScriptKeypadHandler(function(key) journal[#journal + 1] = key end)
        node:setKeypadEnabled(true)
        scene:addChild(node)
    )");
    frame(0.25f);
    engine::KeypadDispatcher::getInstance()->dispatchKeypadMessage(engine::KeypadDispatcher::Key::Back);
    run("node:unscheduleUpdate()");
    // The update was unscheduled just before, so this frame must add no second 0.25 to the
    // journal.
    frame(0.25f);
    // Removal with cleanup yields the last three events in order; the handler is still there to
    // hear the final one.
    run("node:removeFromParentAndCleanup(true)");
    EXPECT_EQ(text("table.concat(journal, ',')"),
              "enter,enterTransitionFinish,0.25,backClicked,exitTransitionStart,exit,cleanup");
}

// A node's handlers are its own: a replaced one, and all of them once the node is gone, are let
// go, so the functions and what they hold can be collected; a node still on stage keeps its.
TEST_F(EngineBindingsGlTest, TheHandlersOfANodeThatGoesAreLetGoAndCanBeCollected) {
    run("greenFile = '" + writePng("lua_release.png", 16, 16, kGreen) + "'");
    // The table has weak keys, and each marker is otherwise held only by the closure returned with
    // it. A name therefore stays listed just as long as something still refers to that handler.
    // Names are sorted because pairs gives no fixed order.
    run(R"(
        alive = setmetatable({}, { __mode = "k" })
        local function handlerHolding(name)
            local marker = {}
            alive[marker] = name
            return function() return marker end
        end
        local layer = Layer:create()
        layer:registerScriptTouchHandler(handlerHolding("touch"))
        layer:registerScriptHandler(handlerHolding("events"))
        layer:registerScriptKeypadHandler(handlerHolding("keys"))
        layer:scheduleUpdateWithPriorityLua(handlerHolding("update"), 0)
        local item = MenuItemImage:create(greenFile, greenFile)
        item:registerScriptTapHandler(handlerHolding("replaced"))
        item:registerScriptTapHandler(handlerHolding("tap"))
        local items = Array:create()
        items:addObject(item)
        layer:addChild(Menu:createWithArray(items))
        scene:addChild(layer)
        going = layer
        local kept = Layer:create()
        kept:registerScriptHandler(handlerHolding("kept"))
        scene:addChild(kept)
        function aliveNames()
            collectgarbage("collect")
            local names = {}
            for _, name in pairs(alive) do names[#names + 1] = name end
            table.sort(names)
            return table.concat(names, ",")
        end
    )");
    frame();
    // The name "replaced" is missing already, since registering a second tap handler let go of the
    // first. The other handlers of the layer and its item are still held.
    EXPECT_EQ(text("aliveNames()"), "events,kept,keys,tap,touch,update");
    // The global has to be cleared too, or the script itself would go on referring to the layer.
    run("going:removeFromParentAndCleanup(true) going = nil");
    frame();
    EXPECT_EQ(text("aliveNames()"), "kept");
    run("alive, aliveNames = nil, nil");
}

TEST_F(EngineBindingsGlTest, ScriptTimersFireAtTheirIntervalUntilUnscheduled) {
    // The entry is global so that the callback can name itself when it unschedules. Its time
    // argument is the full interval of 0.5 s, not the 0.25 s of a frame.
    run(R"(
        ticks = {}
        entry = ScriptScheduler:scheduleScriptFunc(function(dt)
            ticks[#ticks + 1] = string.format("%.1f", dt)
            if #ticks == 3 then ScriptScheduler:unscheduleScriptEntry(entry) end
        end, 0.5, false)
    )");
    // Ten frames make 2.5 s, time for five firings, so stopping at three shows that unscheduling
    // from within the callback works.
    for (int i = 0; i < 10; ++i) frame(0.25f);
    EXPECT_EQ(text("table.concat(ticks, ',')"), "0.5,0.5,0.5");
    EXPECT_GT(number("entry"), 0);
    EXPECT_EQ(engine::ScriptScheduler::entryCount(), 0u);
    // Without a function nothing is scheduled and the answer is 0, which cannot be mistaken for a
    // real entry, since those are greater than 0.
    EXPECT_EQ(number("ScriptScheduler:scheduleScriptFunc(nil, 1, false)"), 0);
}

TEST_F(EngineBindingsGlTest, AFailingHandlerIsLoggedAndDeclinesTheTouch) {
    run(R"(
        layer = Layer:create()
        layer:registerScriptTouchHandler(function() error("broken handler") end)
        layer:setTouchEnabled(true)
        scene:addChild(layer)
    )");
    // Standard error is captured only around the touches, so the text found below must come from
    // the handler that failed.
    testing::internal::CaptureStderr();
    touch(&engine::TouchDispatcher::handleTouchesBegin, 10, 10);
    touch(&engine::TouchDispatcher::handleTouchesEnd, 10, 10);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("broken handler"), std::string::npos) << logged;
    // Calling with handler number 0 gives false, so the touch counts as declined.
    EXPECT_EQ(engine::EngineBindings::callTouchHandler(0, "began", nullptr), false);
}

TEST_F(EngineBindingsGlTest, WrongArgumentsRaiseScriptErrorsNotCrashes) {
    testing::internal::CaptureStderr();
    // Texts and numbers are converted as they come (an extra argument is ignored); objects
    // and the object a method is called on are checked.
    EXPECT_EQ(lua_->executeString("Sprite:create(1, 2, 3, 4)"), 0);
    EXPECT_NE(lua_->executeString("Node:create():addChild(5)"), 0);
    // The dot form passes self explicitly, so nil ends up where the node should be and the check
    // on the object itself is reached.
    EXPECT_NE(lua_->executeString("Node.setPosition(nil, 1, 2)"), 0);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("error in function 'addChild'"), std::string::npos) << logged;
    EXPECT_NE(logged.find("invalid 'self' in function 'setPosition'"), std::string::npos) << logged;
    EXPECT_EQ(text("kTextAlignmentCenter"), "1");
    // The constant for right alignment goes from the script into the label and comes back as 2,
    // next to 1 for centred.
    run("l = LabelTTF:create('x', 'Arial', 12, Size(40, 20), kTextAlignmentRight)");
    EXPECT_EQ(number("l:getHorizontalAlignment()"), 2);
}

}  // namespace
