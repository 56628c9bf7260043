/*
 * Polls a temporary directory tree for Lua scripts that were written or added since the poll
 * before. Each test builds its own tree, changes files between polls and compares the names
 * returned. The first poll sets the baseline, so its place in the order matters.
 */
#include "engine/lua/ScriptFileWatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class ScriptFileWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/scriptwatchXXXXXX";
        root = mkdtemp(pattern);
        fs::create_directories(root + "/lua/screens");
    }
    void TearDown() override { fs::remove_all(root); }

    // Writes the file and moves its time on, so a rewrite within the clock's step still counts.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(root + "/" + name) << text;
        // The step grows with each write: the first file is moved on by one second, the next by
        // two, so a rewrite ends up later than the version before it.
        fs::last_write_time(root + "/" + name, fs::last_write_time(root + "/" + name) + std::chrono::seconds(++step));
    }

    std::string root;
    int step = 0;
};

TEST_F(ScriptFileWatcherTest, NamesTheScriptsWrittenOrAddedSinceTheLastPoll) {
    write("lua/init.lua", "a");
    write("lua/screens/table.lua", "b");
    engine::ScriptFileWatcher watcher(root, "lua");
    EXPECT_EQ(watcher.poll(), Names{}) << "the first poll only notes what is there";
    EXPECT_EQ(watcher.poll(), Names{});

    write("lua/screens/table.lua", "b2");
    write("lua/screens/lobby.lua", "new");
    write("lua/notes.txt", "not a script");
    // Names come back sorted, not in the order of writing: lobby.lua is listed before table.lua
    // although it was written second.
    EXPECT_EQ(watcher.poll(), (Names{"lua/screens/lobby.lua", "lua/screens/table.lua"}));
    EXPECT_EQ(watcher.poll(), Names{});

    // A file deleted and written again is a change; outside the watched directory nothing is.
    fs::remove(root + "/lua/init.lua");
    EXPECT_EQ(watcher.poll(), Names{});
    write("lua/init.lua", "a");
    write("other.lua", "outside");
    EXPECT_EQ(watcher.poll(), Names{"lua/init.lua"});
}

TEST_F(ScriptFileWatcherTest, AMissingDirectoryIsNoError) {
    engine::ScriptFileWatcher watcher(root, "nothing-here");
    // This poll notes an empty baseline, so the file that appears later counts as added.
    EXPECT_EQ(watcher.poll(), Names{});
    fs::create_directories(root + "/nothing-here");
    write("nothing-here/late.lua", "x");
    EXPECT_EQ(watcher.poll(), Names{"nothing-here/late.lua"});
}

}  // namespace
