// The widget classes as the scripts reach them: overload order, the scroll layer's ownership
// by the script, wrong arguments, and the menus' script functions fed real touches.
#include <gtest/gtest.h>

#include <string>

#include "LuaBridge.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "mflib/MFMenuLayer.h"
#include "mflib/MFScrollLayer.h"
#include "tests/mflib/WidgetStage.h"

namespace {

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

// Scripts run in the one Lua state of the default engine, so globals outlive a test unless they
// are cleared. Tests talk to their scripts through such globals: run() executes code and text()
// reads a value back.
class WidgetBindingsTest : public WidgetStage {
protected:
    static void SetUpTestSuite() { LuaBridge::initializeLua(); }

    // The base set-up comes first because the scene it makes is handed to Lua here. The stack
    // height is noted before anything is pushed; lua_setglobal then pops the scene again.
    void SetUp() override {
        WidgetStage::SetUp();
        height_ = lua_gettop(luaState());
        engine::LuaStackGuard guard(luaState());
        tolua_pushusertype(luaState(), scene_.get(), "Scene");
        lua_setglobal(luaState(), "scene");
    }

    // The script's references are dropped and collected while the stage still exists, so that
    // finalizers never run on widgets whose scene is already gone. Globals with names other than
    // these must be cleared by the test that makes them.
    void TearDown() override {
        run("scene = nil; s = nil; m = nil; pages = nil; collectgarbage('collect')");
        EXPECT_EQ(lua_gettop(luaState()), height_);
        WidgetStage::TearDown();
    }

    // Runs `code` inside pcall and answers "ok" or the script error.
    static std::string run(const std::string& code) {
        // The pcall turns a script error into a string, so the chunk itself succeeds and a failure
        // of executeString means that the code did not even parse. Locals in `code` vanish with
        // the wrapping function; whatever a later call needs has to be a global.
        const std::string wrapped = "local ok, err = pcall(function() " + code +
                                    " end) outcome__ = ok and 'ok' or tostring(err)";
        EXPECT_EQ(engine::LuaEngine::defaultEngine()->executeString(wrapped.c_str()), 0) << wrapped;
        return text("outcome__");
    }

    // A nil value reads as "nil", because tostring runs inside Lua, while an expression that fails
    // gives "<error>". The text is copied into the returned string before the guard is destroyed,
    // as the char pointer is only good while Lua keeps the value.
    static std::string text(const char* expression) {
        engine::LuaStackGuard guard(luaState());
        const std::string code = std::string("return tostring(") + expression + ")";
        if (luaL_dostring(luaState(), code.c_str()) != 0) return "<error>";
        const char* value = lua_tostring(luaState(), -1);
        return value ? value : "<nil>";
    }

    // Looks at the last child only, so the layer must be the newest one added. An empty scene or a
    // child of another type gives null.
    MFScrollLayer* sceneChild() const {
        return scene_->getChildrenCount() ? dynamic_cast<MFScrollLayer*>(scene_->children().back().get()) : nullptr;
    }

    // The Lua stack height at the start of the test, which TearDown expects to find again.
    int height_ = 0;

    // A drag over the menu layer's item at 240,160: the script hears `events` either way, and the
    // item is activated unless the script's answer to "moved" cancels it.
    void expectDragOverTheItem(const char* events) {
        const struct {
            bool cancelOnMove;
            const char* activated;
        } cases[] = {{false, "1"}, {true, "0"}};
        for (const auto& c : cases) {
            run(std::string("events = {}; activated = 0; cancelOnMove = ") + (c.cancelOnMove ? "true" : "false"));
            press(240, 160);
            moveTo(245, 161);
            lift(246, 162);
            EXPECT_EQ(text("table.concat(events, ',')"), events);
            EXPECT_EQ(text("activated"), c.activated) << "cancel on move: " << c.cancelOnMove;
        }
    }
};

TEST_F(WidgetBindingsTest, AddPageTriesTheOneArgumentFormFirst) {
    // One argument appends a page, two insert it at an index. The array supplies two pages, `back`
    // goes on at index 2, and inserting `front` at 0 pushes it to index 3: with pages 480 wide,
    // that is x = 1440.
    ASSERT_EQ(run("pages = Array:create(); pages:addObject(Layer:create()); pages:addObject(Layer:create())"
                  " s = MFScrollLayer:nodeWithLayers(pages, 0); scene:addChild(s)"
                  " front = Layer:create(); back = Layer:create()"
                  " s:addPage(back); s:addPage(front, 0)"),
              "ok");
    EXPECT_EQ(text("s:numPages()"), "4");
    EXPECT_EQ(text("s.getLayers == nil"), "true") << "only the listed functions are reachable";
    MFScrollLayer* layer = sceneChild();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(text("front:getPositionX()"), "0");
    EXPECT_EQ(text("back:getPositionX()"), "1440");
    ASSERT_EQ(run("s:setPagesIndicatorPosition(Point(10, 20)); s:setMarginOffset(0)"
                  " s:setMinimumTouchLengthToSlide(5); s:setMinimumTouchLengthToChangePage(50)"
                  " s:setShowPagesIndicator(false); s:selectPage(2)"),
              "ok");
    EXPECT_EQ(text("s:getPagesIndicatorPosition().y"), "20");
    // Read from the C++ object, not through the script, so a setter and getter bound to the same
    // wrong field could not cover for each other.
    EXPECT_EQ(layer->getMarginOffset(), 0);
    EXPECT_EQ(layer->getMinimumTouchLengthToSlide(), 5);
    EXPECT_EQ(layer->getMinimumTouchLengthToChangePage(), 50);
    EXPECT_FALSE(layer->getShowPagesIndicator());
    EXPECT_EQ(layer->getCurrentScreen(), 2);
    // Removes by object, then by index, then the rest: 4 pages, 3, 2 and finally none.
    ASSERT_EQ(run("s:removePage(front); s:removePageWithNumber(0); s:removeAllPages()"), "ok");
    EXPECT_EQ(layer->numPages(), 0u);
    // TearDown does not know these two globals, so they are cleared here.
    run("front = nil; back = nil");
}

TEST_F(WidgetBindingsTest, ALocalScrollLayerBelongsToTheScriptUntilItIsCollected) {
    ASSERT_EQ(run("s = MFScrollLayer:new_local(); scene:addChild(s)"), "ok");
    // Anything the pool still holds is released first, so that the count below consists of lasting
    // owners only.
    engine::AutoreleasePool::shared().drain();
    MFScrollLayer* layer = sceneChild();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getReferenceCount(), 2u) << "the scene's and the script's";
    run("s = nil; collectgarbage('collect')");
    // The pointer is still good here because the scene keeps the layer alive; without a parent,
    // the collection would have destroyed it.
    EXPECT_EQ(layer->getReferenceCount(), 1u) << "the collector dropped the script's reference only";

    // Calling the class table is new_local too; delete takes the layer off its parent first.
    ASSERT_EQ(run("s = MFScrollLayer(); scene:addChild(s); s:delete()"), "ok");
    // The one child is the first layer, still held by the scene; the second has been taken out
    // again by delete.
    EXPECT_EQ(scene_->getChildrenCount(), 1u) << "no dangling child left in the scene";
    run("s = nil; collectgarbage('collect')");  // the collector must not release it again
    // With no parent, the script's reference is the only one, so the collector's release is also
    // the layer's end. Only a clean run can be checked, as there is nothing left to look at.
    ASSERT_EQ(run("s = MFScrollLayer:new_local(); s = nil; collectgarbage('collect')"), "ok");
}

// A layer made with new() holds the script's reference until delete(), with or without a
// parent, across frames; a parent's reference is the parent's.
TEST_F(WidgetBindingsTest, AScrollLayerMadeWithNewIsTheScriptsUntilItIsDeleted) {
    // `kept` never goes near the scene at first, and it is a global so that it survives from one
    // run() to the next.
    ASSERT_EQ(run("s = MFScrollLayer:new(); scene:addChild(s); kept = MFScrollLayer:new()"), "ok");
    engine::AutoreleasePool::shared().drain();
    MFScrollLayer* layer = sceneChild();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getReferenceCount(), 2u) << "the scene's and the script's";
    // Raises the count to three and keeps the object alive, so it can still be read after delete
    // has dropped both the scene's and the script's references.
    engine::RefPtr<MFScrollLayer> watch(layer);
    ASSERT_EQ(run("s:delete()"), "ok");
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_EQ(layer->getReferenceCount(), 1u) << "only the test's own is left";

    // Without a parent, kept past the frame and the collector.
    run("collectgarbage('collect')");
    // Stands for the end of a frame: a layer that was merely autoreleased would be gone after
    // this, and the next call would touch freed memory.
    engine::AutoreleasePool::shared().drain();
    ASSERT_EQ(run("page = Layer:create(); kept:addPage(page); kept:addPage(Layer:create(), 0)"), "ok");
    EXPECT_EQ(text("kept:numPages()"), "2");
    // The scene takes a reference and gives it back, so the script's own must still carry the
    // layer after the drain.
    ASSERT_EQ(run("scene:addChild(kept); scene:removeChild(kept, true)"), "ok");
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(text("kept:numPages()"), "2") << "its parent's going leaves the script's reference";
    ASSERT_EQ(run("kept:delete(); kept = nil; page = nil"), "ok");
    // Deleting and then collecting must release the layer once, not twice, even though the Lua
    // value outlives the C++ object for a moment.
    run("s = MFScrollLayer:new(); s:delete(); s = nil; collectgarbage('collect')");
}

TEST_F(WidgetBindingsTest, WrongSelfRaisesAScriptErrorNamingTheMethod) {
    // The methods are called with a dot and an explicit nil in place of self. The two-argument
    // addPage matters most, as the error must still name the method after both overloads have been
    // tried.
    const struct {
        const char* call;
        const char* method;
    } cases[] = {
        {"MFScrollLayer.setIsHorizontal(nil, true)", "setIsHorizontal"},
        {"MFScrollLayer.addPage(nil, Layer:create(), 1)", "addPage"},
        {"MFScale9Sprite.setTouchEnabled(nil, true)", "setTouchEnabled"},
        {"MFMenuAdvanced.fixPosition(nil)", "fixPosition"},
        {"MFMenuLayer.unregisterScriptTouchHandler(nil)", "unregisterScriptTouchHandler"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(run(c.call).find(std::string("invalid 'self' in function '") + c.method + "'"), std::string::npos)
            << c.call << ": " << run(c.call);
    }
    // Here self is a real object of the wrong class, and below it is an extra argument that is
    // refused, so only the general part of the message is compared.
    EXPECT_NE(run("MFScrollLayer.delete(Layer:create())").find("error in function 'delete'"), std::string::npos);
    EXPECT_NE(run("MFScrollLayer:new_local(1)").find("error in function 'new_local'"), std::string::npos);
}

TEST_F(WidgetBindingsTest, ANineSliceButtonCallsItsScriptFunctionOnATap) {
    const std::string path = writePng("button9.png", 30, 30, [](int, int) { return 0xffffffffu; });
    // The second rectangle is the stretchable middle of the 30 by 30 image, which leaves borders
    // of 10 on every side.
    ASSERT_EQ(run("taps = 0; b = MFScale9Sprite:createWithFile('" + path +
                  "', Rect(0, 0, 30, 30), Rect(10, 10, 10, 10))"
                  " b:setContentSize(Size(100, 50)); b:setPosition(Point(240, 160)); b:setTouchEnabled(true)"
                  " b:registerScriptHandler(function() taps = taps + 1 end); b:setUserData('table 7')"
                  " label = LabelTTF:create('7', 'Arial', 12); b:addChildToCenter(label, Point(0, 0))"
                  " scene:addChild(b)"),
              "ok");
    press(240, 160);
    lift(240, 160);
    EXPECT_EQ(text("taps"), "1");
    EXPECT_EQ(text("b:getUserData()"), "table 7");
    // The borders keep their size when the button is stretched, so the centre is 100 - 10 - 10 =
    // 80 wide.
    EXPECT_EQ(text("b:getCenterContentSize().width"), "80");
    EXPECT_EQ(text("b:touchEnabled()"), "true");
    EXPECT_EQ(text("MFScale9Sprite:createWithFile('missing.png', Rect(0, 0, 3, 3), Rect(1, 1, 1, 1))"), "nil");
    // TearDown leaves these names alone, so the test drops them itself.
    run("b = nil; label = nil");
}

TEST_F(WidgetBindingsTest, AScrollingMenuFromTheScripts) {
    // The third argument of addChild is the tag, so items 1 to 3 report their own number when
    // activated. Selecting twice reaches the second item, which is then activated; the later step
    // back and cancel must not activate anything.
    ASSERT_EQ(run("picked = {}; m = MFMenuAdvanced:create()"
                  " for i = 1, 3 do local item = MenuItem:create(); item:setContentSize(Size(100, 40))"
                  "   item:registerScriptTapHandler(function(tag) picked[#picked + 1] = tag end)"
                  "   m:addChild(item, 0, i) end"
                  " m:alignItemsHorizontallyWithPadding(10, true, 0); m:setPriority(-140)"
                  " m:setBoundaryRect(Rect(0, 0, 480, 40)); m:fixPosition(); m:setUseMomentum(true)"
                  " scene:addChild(m)"
                  " m:selectNextMenuItem(); m:selectNextMenuItem(); m:activateSelectedItem()"
                  " m:selectPrevMenuItem(); m:cancelSelectedItem()"),
              "ok");
    // One activation in all, by the item with tag 2.
    EXPECT_EQ(text("#picked .. ':' .. picked[1]"), "1:2");
    EXPECT_EQ(text("m:getItemByTag(3):getContentSize().width"), "100");
    EXPECT_EQ(text("m:getItemByTag(9)"), "nil");
    // Three items of 100 and two gaps of 10 make 320; no padding is added at the outer ends.
    EXPECT_EQ(text("m:getContentSize().width"), "320");
    run("m:setUseMomentum(false)");
}

// The script hears every raw touch; answering true to "moved" cancels the pressed item.
TEST_F(WidgetBindingsTest, AMenuLayerForwardsRawTouchesToItsScript) {
    // The handler's result is true only for "moved" with the flag set; for the other events the
    // `and` yields false. The first false after the function selects separate coordinates instead
    // of a table of touches.
    ASSERT_EQ(run("events = {}; activated = 0; cancelOnMove = false"
                  " m = MFMenuLayer:create()"
                  " m:registerScriptTouchHandler(function(event, x, y)"
                  "   events[#events + 1] = event .. ' ' .. x .. ' ' .. y"
                  "   return event == 'moved' and cancelOnMove end, false, 0, false)"
                  " local item = MenuItem:create(); item:setContentSize(Size(100, 40))"
                  " item:setPosition(Point(240, 160)); item:registerScriptTapHandler(function() activated = activated "
                  "+ 1 end)"
                  " m:addChild(item); m:setTouchPriority(-150); scene:addChild(m)"),
              "ok");
    EXPECT_EQ(text("m:getTouchPriority()"), "-150");
    expectDragOverTheItem("began 240 160,moved 245 161,ended 246 162");
    run("events = {}");
    press(20, 20);  // on no item: the script still hears it to the end
    cancel(20, 20);
    EXPECT_EQ(text("table.concat(events, ',')"), "began 20 20,cancelled 20 20");
    // The layer stays in the scene and goes on receiving touches, so an empty list shows that the
    // handler itself is gone.
    run("m:unregisterScriptTouchHandler(); events = {}");
    press(20, 20);
    lift(20, 20);
    EXPECT_EQ(text("#events"), "0");
}

// Registered for touch sets, the script gets each event with a table of x, y and id per
// touch; a true answer to "moved" still cancels the pressed item.
TEST_F(WidgetBindingsTest, AMultiTouchMenuLayerHearsTheTouchAsATableOfPositionAndId) {
    // The table is flat, with x, y and id in turn, so table.concat gives "240 160 0" for one touch
    // with id 0. Should coordinates arrive as plain numbers instead, the type name is recorded and
    // the comparison fails with a readable text.
    ASSERT_EQ(run("events = {}; activated = 0; cancelOnMove = false"
                  " m = MFMenuLayer:create()"
                  " m:registerScriptTouchHandler(function(event, touches, extra)"
                  "   events[#events + 1] = event .. ' ' .. type(touches) .. ' ' .. tostring(extra)"
                  "   if type(touches) == 'table' then events[#events] = event .. ' ' .. table.concat(touches, ' ') end"
                  "   return event == 'moved' and cancelOnMove end, true, 0, false)"
                  " local item = MenuItem:create(); item:setContentSize(Size(100, 40))"
                  " item:setPosition(Point(240, 160)); item:registerScriptTapHandler(function() activated = activated "
                  "+ 1 end)"
                  " m:addChild(item); scene:addChild(m)"),
              "ok");
    expectDragOverTheItem("began 240 160 0,moved 245 161 0,ended 246 162 0");
}

}  // namespace
