// The command objects that delay a Java call: each call reaches the Java side (here its
// missing-method line) a tenth of a second after it was asked for, once, on a stepped clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "InAppPurchaseHelper.h"
#include "android_platform/FacebookCalls.h"
#include "android_platform/JNIStoreCompleteMessage.h"
#include "android_platform/LogCapture.h"
#include "android_platform/NGageCommand.h"
#include "android_platform/ScheduleOnce.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "support/ScriptCommands.h"

namespace {

// One delayed request: ask makes it, failureText ends the log line that shows the call got as far
// as Java, and calls is how many such lines are due.
struct DelayCase {
    const char* name;
    std::function<void()> ask;
    const char* failureText;
    size_t calls;
};

TEST(CommandDelaysTest, EachDelayedCallReachesTheJavaSideOnceATenthOfASecondLater) {
    const DelayCase cases[] = {
        {"FacebookLogin", [] { androidShowFacebookDialog(); },
         "Method androidShowFacebookDialog() does not exist in JNI", 1},
        {"PurchaseItem", [] { InAppPurchaseHelper::purchaseItem("chips", "b", "c", "d", 3); },
         "Method androidPurchaseItem() does not exist in JNI", 1},
        {"NGageCommand twice in one frame",
         [] {
             // Two requests in one frame must give two calls; the second may neither replace the
             // first nor be merged with it.
             androidNGageCommand("first");
             androidNGageCommand("second");
         },
         "Method androidNGageCommand() does not exist in JNI", 2},
    };
    auto* director = engine::Director::getInstance();
    director->resume();
    for (const DelayCase& c : cases) {
        LogCapture log;
        c.ask();
        // The leading separator ties the match to the start of the message, not just to its tail.
        const std::string failure = std::string(": ") + c.failureText;
        EXPECT_EQ(log.countEndingWith(failure), 0u) << c.name << ": not at once";
        director->mainLoop(0.05f);
        EXPECT_EQ(log.countEndingWith(failure), 0u) << c.name << ": not before 0.1 s";
        // The two steps add up to 0.11 s, just past the delay of 0.1 s, while the first alone
        // reached only 0.05 s.
        director->mainLoop(0.06f);
        EXPECT_EQ(log.countEndingWith(failure), c.calls) << c.name;
        // Another half second passes, long enough for a repeating timer to show itself as extra
        // lines.
        for (int i = 0; i < 5; ++i) director->mainLoop(0.1f);
        EXPECT_EQ(log.countEndingWith(failure), c.calls) << c.name << ": once each";
        engine::AutoreleasePool::shared().drain();
    }
}

TEST(CommandDelaysTest, AStoreAnswerReachesOnlyAScriptFunctionThatWasNamed) {
    ScriptCommands scripts;
    const int handler = ScriptCommands::makeCallback("store");
    // Each pair holds a handler id and the number of script calls it should cause. Only the id of
    // a real callback gives one; zero and negative ids give none.
    const std::pair<int, size_t> cases[] = {{handler, 1}, {0, 0}, {-1, 0}, {-5, 0}};
    for (const auto& [handlerId, calls] : cases) {
        LogCapture log;
        auto* message = new JNIStoreCompleteMessage();
        message->handlerId = handlerId;
        message->result = "{\"result\":\"success\"}";
        scheduleOnce(schedule_selector(JNIStoreCompleteMessage::execute), message);
        // The recorded arguments pile up over the rounds, so each round compares with the count
        // taken just before its step.
        const size_t before = ScriptCommands::callbackArguments("store").size();
        // One short step is enough here, as this message does not wait a tenth of a second.
        engine::Director::getInstance()->mainLoop(0.016f);
        EXPECT_EQ(ScriptCommands::callbackArguments("store").size(), before + calls) << handlerId;
        engine::AutoreleasePool::shared().drain();
        // Ids that name no function must be passed over quietly, without a failed lookup in the
        // log.
        EXPECT_EQ(log.countEndingWith("does not reference a Lua function"), 0u) << handlerId;
        EXPECT_EQ(ScriptCommands::stackTop(), 0);
    }
    // Over all four rounds there was one call, and it received the result text unchanged.
    EXPECT_EQ(ScriptCommands::callbackArguments("store"), std::vector<std::string>{"{\"result\":\"success\"}"});
}

}  // namespace
