#include <gtest/gtest.h>

#include <string>

#include "LuaBridge.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "mflib/MFAlertViewManager.h"
#include "mflib/MFInvocation.h"
#include "mflib/MFLayoutManager.h"
#include "support/LuaProbe.h"

namespace {

using luaprobe::global;
using luaprobe::luaState;
using luaprobe::outcomeOf;

// The script tables of the alert manager, the layout manager and the GL constants.
class MFLibBindingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LuaBridge::initializeLua(); }

    void SetUp() override {
        height = lua_gettop(luaState());
        // Java is not here: every dialog logs its missing method.
        testing::internal::CaptureStderr();
    }

    void TearDown() override {
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(lua_gettop(luaState()), height);
        engine::AutoreleasePool::shared().drain();
    }

    // The id the shared manager gives the next dialog with a callback.
    static int nextCallbackId() {
        MFAlertViewManager* manager = MFAlertViewManager::sharedManager();
        auto* probe = MFInvocation::createInvocation(nullptr, nullptr, nullptr);
        const int id = manager->addCallback(probe);
        manager->onAlertViewDidDismiss(0, static_cast<unsigned>(id));
        return id + 1;
    }

    int height = 0;
};

TEST_F(MFLibBindingsTest, AlertViewFormsFromScripts) {
    MFAlertViewManager* manager = MFAlertViewManager::sharedManager();
    const std::size_t pending = manager->pendingCount();
    const int id = nextCallbackId();
    EXPECT_EQ(outcomeOf("MFAlertViewManager:alertView('Update?', 'A new version', 'No', 'Update', "
                        "function(button) answers = (answers or '') .. type(button) .. button end)"),
              "ok");
    EXPECT_EQ(manager->pendingCount(), pending + 1) << "the five-argument form waits for its answer";
    EXPECT_EQ(outcomeOf("MFAlertViewManager:alertView('Note', 'Saved', 'OK')"), "ok");
    EXPECT_EQ(manager->pendingCount(), pending + 1) << "the three-argument form expects no answer";
    manager->onAlertViewDidDismiss(1, static_cast<unsigned>(id));
    manager->onAlertViewDidDismiss(0, static_cast<unsigned>(id));
    EXPECT_EQ(global("answers"), "number1");
    EXPECT_EQ(manager->pendingCount(), pending);
}

TEST_F(MFLibBindingsTest, WrongArgumentsAreScriptErrors) {
    const struct {
        const char* call;
        const char* error;  // part of the script error, or null when the call is accepted
    } cases[] = {
        // Missing or non-text texts show as empty, a non-function is no function (the answer
        // goes to nobody), an extra argument is ignored.
        {"MFAlertViewManager:alertView()", nullptr},
        {"MFAlertViewManager:alertView('t', 'm')", nullptr},
        {"MFAlertViewManager:alertView('t', 'm', {})", nullptr},
        {"MFAlertViewManager:alertView('t', 'm', 'a', 'b', 'not a function')", nullptr},
        {"MFAlertViewManager:alertView('t', nil, nil)", nullptr},
        {"MFAlertViewManager:alertView('t', 'm', 'a', 'b')", nullptr},
        {"MFAlertViewManager:alertView('t', 'm', 'a', 'b', nil)", nullptr},
        {"MFLayoutManager:sharedManager(1)", nullptr},
        {"MFGLConst:glOne('x')", nullptr},
        // The class table or object the function is called on is still checked.
        {"MFAlertViewManager.alertView('t', 'm', 'a')", "error in function 'alertView'"},
        {"MFLayoutManager.isIPad(nil)", "isIPad"},
        {"MFLayoutManager.isIPad({})", "isIPad"},
    };
    for (const auto& c : cases) {
        const std::string outcome = outcomeOf(c.call);
        if (c.error) {
            EXPECT_NE(outcome.find(c.error), std::string::npos) << c.call << ": " << outcome;
        } else {
            EXPECT_EQ(outcome, "ok") << c.call;
        }
    }
}

TEST_F(MFLibBindingsTest, LayoutFlagAndGlConstant) {
    EXPECT_EQ(outcomeOf("tablet = tostring(MFLayoutManager:sharedManager():isIPad())"), "ok");
    EXPECT_EQ(global("tablet"), "false");
    MFLayoutManager::sharedManager()->setIsIPad(true);
    EXPECT_EQ(outcomeOf("tablet = tostring(MFLayoutManager:sharedManager():isIPad())"), "ok");
    EXPECT_EQ(global("tablet"), "true");
    MFLayoutManager::sharedManager()->setIsIPad(false);
    EXPECT_EQ(outcomeOf("one = MFGLConst:glOne() assert(type(one) == 'number')"), "ok");
    EXPECT_EQ(global("one"), "1");
}

}  // namespace
