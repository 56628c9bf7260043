/*
 * Checks how a changed script's path becomes a module name, and how the reloader passes both to a
 * hook function written in Lua. The hook's answer decides the result: true means reloaded, false
 * skipped, and a raised error failed. Log lines are read from captured stderr.
 */
#include "engine/lua/ScriptReloader.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/lua/LuaStack.h"

namespace {

using Result = engine::ScriptReloader::Result;

TEST(ScriptReloaderTest, ModuleNamesOfPaths) {
    // Slashes turn into dots, so a dot within a file name could not be told from a separator:
    // lua.two.dots would also stand for lua/two/dots.lua.
    const struct {
        const char* path;
        const char* module;
    } cases[] = {
        {"lua/screens/table.lua", "lua.screens.table"},
        {"lua/init.lua", "lua.init"},
        {"lua/notes.txt", ""},
        {".lua", ""},
        {"lua/two.dots.lua", ""},
        {"/lua/x.lua", ""},
        {"lua//x.lua", ""},
        {"lua/with space.lua", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::ScriptReloader::moduleNameOf(c.path), c.module) << c.path;
}

// The scripts' hook decides; the reloader reports what it answered, with the stack as it was.
TEST(ScriptReloaderTest, ReportsTheHooksAnswer) {
    engine::LuaStack stack({});
    // The hook records its call before it can raise, so failed calls are in the list too. The "="
    // in the chunk name makes Lua use "hooks" as it stands, giving "hooks:1:" in errors.
    ASSERT_EQ(stack.executeString(std::string("calls = {} "
                                              "function hook(name, path) "
                                              "  calls[#calls + 1] = name .. ' ' .. path "
                                              "  if name == 'lua.broken' then error('cannot take it') end "
                                              "  return name ~= 'lua.skipped' "
                                              "end"),
                                  "=hooks"),
              0);
    const struct {
        const char* path;
        Result result;
        const char* logged;
    } cases[] = {
        {"lua/screens/table.lua", Result::Reloaded, "Reloaded lua/screens/table.lua in "},
        {"lua/skipped.lua", Result::Skipped, ""},
        {"lua/broken.lua", Result::Failed, "[LUA ERROR] hooks:1: cannot take it"},
        {"lua/readme.txt", Result::Skipped, "names no script module"},
    };
    engine::ScriptReloader reloader(&stack, "hook");
    for (const auto& c : cases) {
        const int height = stack.getTop();
        // Only one stderr capture can be open at a time, so each is closed by GetCapturedStderr
        // before the next begins.
        testing::internal::CaptureStderr();
        EXPECT_EQ(reloader.reload(c.path), c.result) << c.path;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.path << ": " << log;
        if (c.result != Result::Reloaded) {
            EXPECT_EQ(log.find("Reloaded"), std::string::npos) << log;
        }
        EXPECT_EQ(stack.getTop(), height);
    }
    // lua/readme.txt is missing from this list because the hook is not called for a path without a
    // module name.
    ASSERT_EQ(stack.executeString("assert(table.concat(calls, ';') == "
                                  "'lua.screens.table lua/screens/table.lua;lua.skipped lua/skipped.lua;"
                                  "lua.broken lua/broken.lua')"),
              0);

    // An undefined hook is a failure and not a skip, since the change could not be handed to the
    // scripts.
    engine::ScriptReloader withoutHook(&stack, "noSuchHook");
    testing::internal::CaptureStderr();
    EXPECT_EQ(withoutHook.reload("lua/screens/table.lua"), Result::Failed);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[LUA ERROR] lua/screens/table.lua changed, but the scripts "
                                                          "define no noSuchHook to reload it"),
              std::string::npos);
}

}  // namespace
