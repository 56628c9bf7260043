/*
 * Checks when the workbench puts its error panel on the director's notification node, which logged
 * lines the panel counts and how the back key treats it. The tests set the debug key through the
 * shared settings and call update before they look at the panel. Errors reach the workbench as
 * ordinary log lines, so a test logs one and then runs another update. The workbench, the settings
 * and the director are process-wide, which is why the fixture saves and restores what it changes.
 */
#include "ScriptWorkbench.h"

#include <gtest/gtest.h>

#include <string>

#include "LuaBridge.h"
#include "PokerSettings.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/ScriptErrorPanel.h"
#include "mflib/MFLog.h"
#include "mflib/MFNotificationCenter.h"

namespace {

// The panel lives on the director's notification node while the debug key is on; the fixture
// puts back the node and the key it found.
class ScriptWorkbenchTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = PokerSettings::sharedManager()->getDebugKey(ScriptWorkbench::kScriptErrorsKey);
        savedNode_ = engine::Director::getInstance()->getNotificationNode();
        // A fresh node with no children lets the tests read the child count as the number of
        // panels attached.
        top_ = engine::Node::create();
        engine::Director::getInstance()->setNotificationNode(top_.get());
    }

    void TearDown() override {
        PokerSettings::sharedManager()->setDebugKey(ScriptWorkbench::kScriptErrorsKey, saved_);
        // The update runs while the test's own node is still installed, so the workbench acts on
        // the restored key before the old node comes back.
        workbench()->update(0);
        engine::Director::getInstance()->setNotificationNode(savedNode_.get());
        engine::AutoreleasePool::shared().drain();
    }

    static ScriptWorkbench* workbench() { return ScriptWorkbench::shared(); }

    static void logQuietly(const char* text) {
        // The capture keeps the expected error text out of the test output; the captured string is
        // dropped.
        testing::internal::CaptureStderr();
        MFLog(kLogError, __FILE__, __LINE__, "%s", text);
        testing::internal::GetCapturedStderr();
    }

    std::string saved_;
    // Holding a reference keeps the earlier node alive while another one takes its place on the
    // director.
    engine::RefPtr<engine::Node> savedNode_;
    engine::RefPtr<engine::Node> top_;
};

TEST_F(ScriptWorkbenchTest, ScriptErrorsAreDrawnOnlyWhileTheKeyIsOn) {
    PokerSettings::sharedManager()->setDebugKey(ScriptWorkbench::kScriptErrorsKey, "off");
    // The update comes before the log line so that the workbench has already seen the key as off
    // when the error arrives.
    workbench()->update(0);
    logQuietly("[LUA ERROR] a.lua:1: not shown");
    workbench()->update(0);
    EXPECT_EQ(workbench()->errorPanel(), nullptr);
    EXPECT_EQ(top_->getChildrenCount(), 0u);

    PokerSettings::sharedManager()->setDebugKey(ScriptWorkbench::kScriptErrorsKey, "on");
    workbench()->update(0);
    ASSERT_NE(workbench()->errorPanel(), nullptr);
    EXPECT_EQ(workbench()->errorPanel()->getParent(), top_.get());
    EXPECT_FALSE(workbench()->errorPanel()->isShowing()) << "an error logged while it was off is not kept";
    // This line lacks the "[LUA ERROR]" mark. The counts after the loop, one cause and three
    // repeats, show that it adds to neither.
    logQuietly("an ordinary error line");
    // The same text is logged in three frames, so it stays one cause while the repeat count rises
    // to 3.
    for (int frame = 0; frame < 3; ++frame) {
        logQuietly("[LUA ERROR] a.lua:1: every frame");
        workbench()->update(0);
    }
    EXPECT_TRUE(workbench()->errorPanel()->isShowing());
    EXPECT_EQ(workbench()->errorPanel()->causeCount(), 1u);
    EXPECT_EQ(workbench()->errorPanel()->repeatCount(), 3);

    PokerSettings::sharedManager()->setDebugKey(ScriptWorkbench::kScriptErrorsKey, "off");
    workbench()->update(0);
    EXPECT_EQ(workbench()->errorPanel(), nullptr);
    // A count of zero shows that the panel was detached from the node, not just hidden.
    EXPECT_EQ(top_->getChildrenCount(), 0u);
}

// The back key that dismisses the panel does not also reach the scripts.
TEST_F(ScriptWorkbenchTest, TheBackKeyDismissesAShownPanelFirst) {
    PokerSettings::sharedManager()->setDebugKey(ScriptWorkbench::kScriptErrorsKey, "on");
    workbench()->update(0);
    logQuietly("[LUA ERROR] a.lua:1: broke");
    workbench()->update(0);
    ASSERT_TRUE(workbench()->errorPanel()->isShowing());

    // The capture spans just this key press, so the name searched for below can come from nothing
    // else.
    testing::internal::CaptureStderr();
    LuaBridge::sharedManager()->handleKeycodeBackPressed(nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(workbench()->errorPanel()->isShowing());
    EXPECT_EQ(log.find("KEYCODE_BACK_PRESSED"), std::string::npos) << log;

    // A second, fresh capture keeps the first press from deciding the result of this one.
    testing::internal::CaptureStderr();
    LuaBridge::sharedManager()->handleKeycodeBackPressed(nullptr);
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("KEYCODE_BACK_PRESSED"), std::string::npos) << "with no panel shown the key goes on: " << log;
}

}  // namespace
