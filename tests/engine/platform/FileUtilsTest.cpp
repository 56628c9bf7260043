/*
 * Runs path lookup, file reading and the writable directory of FileUtils against a real directory
 * tree under /tmp. The fixture builds a fresh tree for each test and points the one shared
 * FileUtils instance at it, then sets the search paths and resource root back to empty. Anything
 * else a test changes on that instance, such as the writable path, it must put back itself, or
 * later tests would see it.
 */
#include "engine/platform/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and is copied to root_ only after the call.
        char pattern[] = "/tmp/fileutils-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        // mkdir creates one level at a time, so "/lua" has to come before "/lua/screens".
        for (const char* dir : {"/lua", "/lua/screens", "/images"}) ::mkdir((root_ + dir).c_str(), 0700);
        write("/init.lua", "root");
        write("/lua/init.lua", "lua");
        write("/lua/screens/lobby.lua", "lobby");
        // The explicit length of 7 keeps the NUL and the two bytes after it; without it the string
        // would end after "PNG".
        write("/images/card.png", std::string("\x89PNG\0\r\n", 7));
        files()->setResourceRoot(root_);
        files()->setSearchPaths({});
    }
    void TearDown() override {
        files()->setSearchPaths({});
        files()->setResourceRoot("");
        std::system(("rm -rf '" + root_ + "'").c_str());
    }
    void write(const std::string& name, const std::string& contents) {
        std::ofstream(root_ + name, std::ios::binary) << contents;
    }
    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }

    std::string root_;
};

TEST_F(FileUtilsTest, NamesAreLookedUpInTheSearchPathsInOrderThenInTheRoot) {
    // init.lua exists both in the root and in lua, but not in lua/screens, so the first case shows
    // the second search path winning over the root.
    files()->setSearchPaths({"lua/screens", "lua"});
    const struct {
        std::string name;
        std::string expected;
    } cases[] = {
        {"init.lua", root_ + "/lua/init.lua"},
        {"lobby.lua", root_ + "/lua/screens/lobby.lua"},
        {"images/card.png", root_ + "/images/card.png"},
        {"missing.lua", "missing.lua"},  // unchanged when nothing is found
        {root_ + "/init.lua", root_ + "/init.lua"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(files()->fullPathForFilename(c.name), c.expected) << c.name;

    // With only the screens directory to search, init.lua is not found there and the root still
    // serves as the last resort.
    files()->setSearchPaths({root_ + "/lua/screens"});
    EXPECT_EQ(files()->fullPathForFilename("lobby.lua"), root_ + "/lua/screens/lobby.lua") << "absolute search path";
    EXPECT_EQ(files()->fullPathForFilename("init.lua"), root_ + "/init.lua");
}

TEST_F(FileUtilsTest, WholeFilesAreReadAndDirectoriesAreNotFiles) {
    std::string contents;
    ASSERT_TRUE(files()->getFileData("images/card.png", contents));
    EXPECT_EQ(contents, std::string("\x89PNG\0\r\n", 7)) << "binary bytes survive";
    EXPECT_EQ(files()->getStringFromFile("lua/init.lua"), "lua");
    EXPECT_FALSE(files()->getFileData("missing.lua", contents));
    EXPECT_EQ(files()->getStringFromFile("missing.lua"), "");
    EXPECT_TRUE(files()->isFileExist("lua/init.lua"));
    EXPECT_FALSE(files()->isFileExist("lua"));
    EXPECT_FALSE(files()->isFileExist("missing.lua"));
}

TEST_F(FileUtilsTest, TheWritableDirectoryEndsInASlashAndIsCreated) {
    const std::string before = files()->getWritablePath();
    // Neither "data" nor "nested" exists yet, so both levels have to be created by this call.
    files()->setWritablePath(root_ + "/data/nested");
    EXPECT_EQ(files()->getWritablePath(), root_ + "/data/nested/");
    struct stat info {};
    ASSERT_EQ(::stat((root_ + "/data/nested").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0077, 0u) << "private to its owner";
    // A path that already ends in a slash must not gain a second one.
    files()->setWritablePath(root_ + "/data/");
    EXPECT_EQ(files()->getWritablePath(), root_ + "/data/");
    files()->setWritablePath("");
    const char* home = std::getenv("HOME");
    EXPECT_EQ(files()->getWritablePath(), std::string(home ? home : "/tmp") + "/.local/share/tamarack/");
    files()->setWritablePath(before);
}

}  // namespace
