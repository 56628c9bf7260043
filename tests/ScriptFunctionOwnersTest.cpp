/*
 * Checks that native objects holding a Lua function keep it alive while they need it and release
 * it afterwards. A table of cases pairs a step that gives a function's handler id to an owner with
 * a step that ends the ownership. After each step the test drains the autorelease pool, runs a
 * full Lua collection and looks in a weak table to see whether the function survived. The cases
 * share one Lua state, the global names used by the probe and the variable that keeps the current
 * owner alive, so they run strictly one after another.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

extern "C" {
#include <lauxlib.h>
}

#include "AvatarManager.h"
#include "LuaBridge.h"
#include "engine/actions/CallFunc.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaFunctionRegistry.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/lua/ScriptFunction.h"
#include "engine/lua/ScriptScheduler.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "mflib/MFAlertViewManager.h"
#include "mflib/MFAnnouncementData.h"
#include "mflib/MFAnnouncementManager.h"
#include "mflib/MFAsyncLoadSprite.h"
#include "mflib/MFAvatarSprite.h"
#include "mflib/MFCallLuaAction.h"
#include "mflib/MFEditField.h"
#include "mflib/MFInvocation.h"
#include "mflib/MFScale9Sprite.h"
#include "tests/mflib/WidgetStage.h"

namespace {

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

void run(const char* code) {
    // A failed ASSERT returns from this helper only; the calling code carries on.
    ASSERT_EQ(engine::LuaEngine::defaultEngine()->executeString(code), 0) << code;
}

// A weak table of the scripts holds a table that only the closure's upvalue refers to: once
// every native owner has let the closure go, the collector takes both and the entry is gone.
class ScriptFunctionOwnersTest : public WidgetStage {
protected:
    static void SetUpTestSuite() { LuaBridge::initializeLua(); }

    void SetUp() override {
        WidgetStage::SetUp();
        // The stack height is noted before any test code runs and compared in TearDown, so a test
        // that leaves values on the Lua stack fails there.
        height_ = lua_gettop(luaState());
        // Mode 'v' makes the values weak, so being listed in probe does not keep a table alive.
        run("probe = setmetatable({}, {__mode = 'v'})");
    }
    void TearDown() override {
        run("probe = nil");
        EXPECT_EQ(lua_gettop(luaState()), height_);
        WidgetStage::TearDown();
    }

    // The handler id of a new closure over a table the probe watches, stored as a binding does.
    static int probedFunction() {
        engine::LuaStackGuard guard(luaState());
        // held is a local, so once the chunk ends the closure's upvalue is its one strong
        // reference. The closure is put in a global just so that the native side can fetch it.
        run("local held = {} probe[1] = held probed = function() return held end");
        lua_getglobal(luaState(), "probed");
        const int handler = engine::LuaFunctionRegistry::store(luaState(), -1);
        // Without this the global would keep the closure alive and no case could ever see it
        // collected.
        run("probed = nil");
        return handler;
    }
    // A harmless function to put in place of the probed one. luaL_loadstring compiles the text and
    // leaves the function on the stack without running it.
    static int otherFunction() {
        engine::LuaStackGuard guard(luaState());
        luaL_loadstring(luaState(), "return 1");
        return engine::LuaFunctionRegistry::store(luaState(), -1);
    }
    static bool probedIsCollected() {
        // Drained first, because an autoreleased owner still waiting in the pool would keep its
        // function registered and make it look leaked.
        engine::AutoreleasePool::shared().drain();
        // The collection must finish before the entry is read, hence one chunk with the statements
        // in this order.
        run("collectgarbage('collect') collected = probe[1] == nil");
        engine::LuaStackGuard guard(luaState());
        lua_getglobal(luaState(), "collected");
        return lua_toboolean(luaState(), -1) != 0;
    }

    int height_ = 0;
};

// An alert manager of the test's own, so its callback ids start afresh.
class FreshAlertManager : public MFAlertViewManager {};

// One case: hold passes the handler id to an owner, letGo ends that ownership, and name identifies
// the case in failure messages.
struct Owner {
    const char* name;
    std::function<void(int handler)> hold;
    std::function<void()> letGo;
};

TEST_F(ScriptFunctionOwnersTest, AFunctionANativeObjectLetsGoIsCollected) {
    // Keeps the owner alive through the pool drain in probedIsCollected(); an owner held by the
    // pool alone would be gone before the "held" check.
    engine::RefPtr<engine::Ref> object;
    const std::string png = writePng("owner.png", 4, 4, [](int, int) { return 0xffffffffu; });
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(png);
    ASSERT_NE(texture, nullptr);
    // Evaluated at each call, so it sees the object of the current case. The cast is unchecked and
    // valid only where that case has stored a Node.
    auto node = [&] { return static_cast<engine::Node*>(object.get()); };
    // For the cases where the owner's destruction must release the function.
    auto drop = [&] { object = nullptr; };
    auto editField = [&](int handler) {
        return MFEditField::createWithBackground(engine::Sprite::create(), engine::Point(), engine::MenuItem::create(),
                                                 engine::Point(), nullptr, engine::Point(), engine::Sprite::create(),
                                                 engine::Rect(0, 0, 100, 20), "Arial", 12.0f, handler);
    };
    // Shared by two cases, which differ only in how the function is let go: by replacing the
    // handler or by destroying the sprite.
    auto nineSlice = [&](int handler) {
        object = MFScale9Sprite::createWithFile(png, engine::Rect(0, 0, 4, 4), engine::Rect(1, 1, 2, 2));
        static_cast<MFScale9Sprite*>(node())->registerScriptHandler(handler);
    };
    // The timer case has no object to keep; its entry id links scheduling to unscheduling.
    unsigned int timer = 0;
    // The lambdas capture the locals above by reference, so these must outlive the table.
    const Owner owners[] = {
        {"node, life events replaced",
         [&](int h) {
             object = engine::Node::create();
             node()->registerScriptHandler(h);
         },
         [&] { node()->unregisterScriptHandler(); }},
        {"node gone",
         [&](int h) {
             object = engine::Node::create();
             node()->registerScriptHandler(h);
         },
         drop},
        {"node, update replaced",
         [&](int h) {
             object = engine::Node::create();
             node()->scheduleUpdateWithPriorityLua(h, 0);
         },
         [&] { node()->scheduleUpdateWithPriorityLua(otherFunction(), 0); }},
        {"menu item, tap replaced",
         [&](int h) {
             object = engine::MenuItem::create();
             static_cast<engine::MenuItem*>(node())->registerScriptTapHandler(h);
         },
         [&] { static_cast<engine::MenuItem*>(node())->unregisterScriptTapHandler(); }},
        {"menu item, item gone",
         [&](int h) {
             object = engine::MenuItem::create();
             static_cast<engine::MenuItem*>(node())->registerScriptTapHandler(h);
         },
         drop},
        {"layer, keypad, layer gone",
         [&](int h) {
             object = engine::Layer::create();
             static_cast<engine::Layer*>(node())->registerScriptKeypadHandler(h);
         },
         drop},
        {"layer, touch entry replaced",
         [&](int h) {
             object = engine::Layer::create();
             static_cast<engine::Layer*>(node())->registerScriptTouchHandler(h);
         },
         [&] { static_cast<engine::Layer*>(node())->unregisterScriptTouchHandler(); }},
        {"call action gone", [&](int h) { object = engine::CallFunc::createWithScriptHandler(h); }, drop},
        {"script timer unscheduled",
         [&](int h) { timer = engine::ScriptScheduler::scheduleScriptFunc(h, 1.0f, false); },
         [&] { engine::ScriptScheduler::unscheduleScriptEntry(timer); }},
        {"nine-slice, tap replaced", nineSlice,
         [&] { static_cast<MFScale9Sprite*>(node())->registerScriptHandler(otherFunction()); }},
        {"nine-slice gone", nineSlice, drop},
        {"edit field gone", [&](int h) { object = editField(h); }, drop},
        {"banner gone",
         [&](int h) {
             object = MFAnnouncementData::create();
             static_cast<MFAnnouncementData*>(object.get())->setLuaHandler(h);
         },
         drop},
        {"banner delegate replaced", [&](int h) { MFAnnouncementManager::sharedManager()->setLuaDelegate(h); },
         [&] { MFAnnouncementManager::sharedManager()->setLuaDelegate(0); }},
        {"script call action and its copy gone",
         [&](int h) {
             auto* action = MFCallLuaAction::actionWithHandler(h, "text");
             // The copy is what object keeps; the function may go only when neither action holds
             // it any longer.
             object = action->copy();
         },
         drop},
        {"request invocation gone",
         [&](int h) { object = MFInvocation::createScriptInvocation(nullptr, nullptr, engine::ScriptFunction(h)); },
         drop},
        {"alert view answered",
         [&](int h) {
             // letGo answers with fixed arguments, so this case needs a manager that has shown no
             // alert before. The manager stays alive after the answer, so the answer itself must
             // release the function.
             object = engine::RefPtr<engine::Ref>::adopt(new FreshAlertManager());
             static_cast<MFAlertViewManager*>(object.get())->alertView("t", "m", "a", "b", h);
         },
         [&] { static_cast<MFAlertViewManager*>(object.get())->onAlertViewDidDismiss(0, 1000); }},
        {"async sprite gone", [&](int h) { object = MFAsyncLoadSprite::initAsyncWithFile(png.c_str(), texture, h); },
         drop},
        {"avatar sprite told once",
         [&](int h) {
             // Not in the texture cache: the sprite waits for its image, holding the function.
             object = MFAvatarSprite::create((png + ".absent").c_str(), "s", engine::shareScriptFunction(h),
                                             engine::Rect(), engine::Point(), false);
             // A failure here leaves just this lambda, and the loop continues.
             ASSERT_NE(object.get(), nullptr);
         },
         [&] { static_cast<MFAvatarSprite*>(object.get())->fireLuaCallback(); }},
        {"bridge's command handler replaced", [&](int h) { LuaBridge::registerBridgeMessageHandler(h); },
         [&] { LuaBridge::registerBridgeMessageHandler(0); }},
    };
    // The bridge's handler of the suite is put back afterwards, under a new id.
    const int savedCommandHandler = [] {
        engine::LuaStackGuard guard(luaState());
        // Storing the current handler again gives it a registry entry of its own, which survives
        // when the last case replaces the bridge's handler. This must happen before the loop.
        engine::LuaFunctionRegistry::push(luaState(), LuaBridge::sharedManager()->getCommandHandler());
        return engine::LuaFunctionRegistry::store(luaState(), -1);
    }();
    for (const Owner& owner : owners) {
        owner.hold(probedFunction());
        // Guards against an empty success: a function that its owner never kept would pass the
        // second check as well.
        EXPECT_FALSE(probedIsCollected()) << owner.name << ": held";
        owner.letGo();
        // Where letGo leaves the object in place, the owner is still alive here, so the collection
        // is due to the unregistering or replacing and not to the owner's destruction.
        EXPECT_TRUE(probedIsCollected()) << owner.name << ": let go";
        // Clears owners that outlived their letGo, then drains the pool, so that nothing from this
        // case lingers into the next.
        object = nullptr;
        engine::AutoreleasePool::shared().drain();
    }
    // Reached even after failed checks, because the loop uses EXPECT and never leaves the test
    // early.
    LuaBridge::registerBridgeMessageHandler(savedCommandHandler);
}

}  // namespace
