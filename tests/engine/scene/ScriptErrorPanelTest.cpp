/*
 * Checks how Lua error texts are taken apart and how the on-screen panel counts, shows and
 * dismisses them. The first test calls the parser directly; the second reports errors to a panel
 * and reads its text and counters; the last sends touches to the panel's own handlers and checks
 * its registration with the dispatcher. A panel starts hidden, is shown by a report and hides
 * again on dismissal.
 */
#include "engine/scene/ScriptErrorPanel.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"

namespace {

using engine::ScriptErrorPanel;

// The message begins with "init.lua:", which has no line number and so is not a place; the first
// place is table.lua:40. The traceback has five lines, more than the panel shows: the tests expect
// the third, 'redraw', and not the fifth, 'xpcall'.
const char kRuntimeError[] =
    "init.lua: listener failed on POKER_MESSAGE: /a/lua/screens/table.lua:40: attempt to index a nil value\n"
    "stack traceback:\n"
    "\t[C]: in function 'error'\n"
    "\t/a/lua/screens/table.lua:40: in function 'showPot'\n"
    "\t/a/lua/screens/table.lua:90: in function 'redraw'\n"
    "\t/a/lua/init.lua:20: in function </a/lua/init.lua:19>\n"
    "\t[C]: in function 'xpcall'\n";

TEST(ScriptErrorPanelTest, ParsesTheMessageThePlaceAndTheTracebacksFirstLines) {
    // A place is written "file:line:" in the text and comes out as "file line N", or empty when
    // neither the message nor the traceback names one. The message stays whole, including the
    // place inside it.
    const struct {
        const char* text;
        const char* message;
        const char* place;
        std::size_t tracebackLines;
    } cases[] = {
        {kRuntimeError,
         "init.lua: listener failed on POKER_MESSAGE: /a/lua/screens/table.lua:40: attempt to index a nil value",
         "/a/lua/screens/table.lua line 40", ScriptErrorPanel::kTracebackLines},
        {"error loading module 'lua.x': /a/lua/x.lua:2: '=' expected near 'x' (lua/x.lua not reloaded: the running "
         "version stays)",
         "error loading module 'lua.x': /a/lua/x.lua:2: '=' expected near 'x' (lua/x.lua not reloaded: the running "
         "version stays)",
         "/a/lua/x.lua line 2", 0},
        // Where the message names no place, the traceback's first line with one does.
        {"boom\nstack traceback:\n\t[C]: in function 'error'\n\tgame.lua:7: in main chunk", "boom", "game.lua line 7",
         2},
        {"function refid '7' does not reference a Lua function", "function refid '7' does not reference a Lua function",
         "", 0},
    };
    for (const auto& c : cases) {
        const ScriptErrorPanel::Cause cause = ScriptErrorPanel::parse(c.text);
        EXPECT_EQ(cause.message, c.message);
        EXPECT_EQ(cause.place, c.place) << c.text;
        EXPECT_EQ(cause.traceback.size(), c.tracebackLines) << c.text;
    }
    // The tab that starts each traceback line is stripped.
    EXPECT_EQ(ScriptErrorPanel::parse(kRuntimeError).traceback.front(), "[C]: in function 'error'");
}

TEST(ScriptErrorPanelTest, OneCauseRepeatingShowsOnceWithItsCount) {
    engine::RefPtr<ScriptErrorPanel> panel = ScriptErrorPanel::create(600, 190, 640);
    EXPECT_FALSE(panel->isShowing());
    // A listener that fails in every frame reports the same text over and over. It must raise one
    // count, not pile up causes.
    for (int frame = 0; frame < 120; ++frame) panel->report(kRuntimeError);
    EXPECT_TRUE(panel->isShowing());
    EXPECT_EQ(panel->causeCount(), 1u);
    EXPECT_EQ(panel->repeatCount(), 120);
    const std::string& text = panel->shownText();
    EXPECT_NE(text.find("Script error (120 times)"), std::string::npos) << text;
    EXPECT_NE(text.find("attempt to index a nil value"), std::string::npos) << text;
    EXPECT_NE(text.find("at /a/lua/screens/table.lua line 40"), std::string::npos) << text;
    EXPECT_NE(text.find("/a/lua/screens/table.lua:90: in function 'redraw'"), std::string::npos) << text;
    EXPECT_EQ(text.find("xpcall"), std::string::npos) << "only the traceback's first lines: " << text;

    panel->report("another: x.lua:1: broke");
    EXPECT_EQ(panel->causeCount(), 2u);
    // The newest cause takes over the panel with a count of its own, and the earlier one is only
    // counted among the others.
    EXPECT_EQ(panel->repeatCount(), 1);
    EXPECT_NE(panel->shownText().find("1 other error(s) in the log"), std::string::npos) << panel->shownText();

    // The result tells whether there was a panel to dismiss, so the second call returns false.
    EXPECT_TRUE(panel->dismiss());
    EXPECT_FALSE(panel->isShowing());
    EXPECT_FALSE(panel->dismiss()) << "nothing was shown";
    // After a dismissal the count starts again.
    panel->report(kRuntimeError);
    EXPECT_EQ(panel->repeatCount(), 1);
    engine::AutoreleasePool::shared().drain();
}

// The panel hangs 10 points below the window's top edge, 190 high: in view coordinates (origin
// at the top) from y = 10 to y = 200, whatever the window's height.
TEST(ScriptErrorPanelTest, ATapOnThePanelDismissesItAndReachesNothingBelow) {
    // The panel hangs from the top edge, so it is given the window's real height. Touches could
    // not be matched to it otherwise.
    const float windowHeight = engine::Director::getInstance()->getWinSize().height;
    engine::RefPtr<ScriptErrorPanel> panel = ScriptErrorPanel::create(600, 190, windowHeight);
    engine::TouchDispatcher* touches = engine::TouchDispatcher::getInstance();
    // The handler is registered from creation on, even while the panel is hidden, so onTouchBegan
    // itself has to turn touches away until something is shown.
    ASSERT_NE(touches->findHandler(panel.get()), nullptr);
    EXPECT_EQ(touches->findHandler(panel.get())->getPriority(), ScriptErrorPanel::kTouchPriority);

    // In view coordinates y = 100 is on the panel, which spans 10 to 200, and y = 5 is in the gap
    // above it.
    engine::RefPtr<engine::Touch> onPanel = engine::Touch::create(1, 100, 100);
    engine::RefPtr<engine::Touch> above = engine::Touch::create(2, 100, 5);
    EXPECT_FALSE(panel->onTouchBegan(onPanel.get())) << "a hidden panel takes no touch";
    panel->report(kRuntimeError);
    EXPECT_FALSE(panel->onTouchBegan(above.get()));
    EXPECT_TRUE(panel->isShowing());
    // Returning true claims the touch, which keeps it from handlers below. The panel is expected
    // to be gone once the touch has ended.
    ASSERT_TRUE(panel->onTouchBegan(onPanel.get()));
    panel->onTouchEnded(onPanel.get());
    EXPECT_FALSE(panel->isShowing());

    // The bare address is kept only to look the handler up after the panel is gone; it must not be
    // dereferenced then. The drain comes before the lookup because the pool may still hold a
    // reference from create().
    ScriptErrorPanel* raw = panel.get();
    panel.reset();
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(touches->findHandler(raw), nullptr) << "the panel let go of the dispatcher when it went";
}

}  // namespace
