/*
 * Exercises the file helpers on a real directory and the two small shared settings beside them.
 * Each fixture test gets its own directory under /tmp, which TearDown removes with its contents.
 * File modes are read straight from the system, so the helpers are not checked against themselves.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/FileUtils.h"
#include "mflib/MFFileUtils.h"
#include "mflib/MFGLConst.h"
#include "mflib/MFLayoutManager.h"

namespace {

class MFFileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() replaces the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/mffileutilsXXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A path that cannot be read gives 0. An existing file cannot, as its mode also holds its
    // type.
    static mode_t modeOf(const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? info.st_mode : 0;
    }

    std::string dir;
};

// A slash is added only when the base does not end in one; slashes already there are kept, so
// "a//" gives "a//b". An empty base gives "/b", an absolute path.
TEST_F(MFFileUtilsTest, AppendingPathComponents) {
    const struct {
        const char* base;
        const char* component;
        const char* expected;
    } cases[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"},   {"/x/y", "z.png", "/x/y/z.png"},
        {"", "b", "/b"},   {"a//", "b", "a//b"}, {"a", "", "a/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MFFileUtils::stringByAppendingPathComponent(c.base, c.component), c.expected) << c.base;
    }
}

TEST_F(MFFileUtilsTest, CreatesOwnerOnlyDirectoriesAndLeavesExistingOnes) {
    const std::string fresh = MFFileUtils::stringByAppendingPathComponent(dir, "cache");
    MFFileUtils::createDirectory(fresh);
    EXPECT_TRUE(S_ISDIR(modeOf(fresh)));
    EXPECT_EQ(modeOf(fresh) & 0777, 0700u);

    std::ofstream(fresh + "/kept.txt") << "kept";
    // 0750 differs from the 0700 a new directory gets, so a second call that reset the mode would
    // show.
    chmod(fresh.c_str(), 0750);
    MFFileUtils::createDirectory(fresh);
    EXPECT_EQ(modeOf(fresh) & 0777, 0750u) << "an existing directory is not changed";
    EXPECT_TRUE(MFFileUtils::fileExistsAtPath(fresh + "/kept.txt"));

    // Only the last component is created; missing parents make the call fail without a report.
    MFFileUtils::createDirectory(dir + "/missing/parent/child");
    EXPECT_EQ(modeOf(dir + "/missing/parent/child"), 0u) << "silently absent";
}

TEST_F(MFFileUtilsTest, FileExistence) {
    std::ofstream(dir + "/present") << "x";
    EXPECT_TRUE(MFFileUtils::fileExistsAtPath(dir + "/present"));
    EXPECT_FALSE(MFFileUtils::fileExistsAtPath(dir + "/absent"));
    EXPECT_FALSE(MFFileUtils::fileExistsAtPath(""));
}

TEST_F(MFFileUtilsTest, WritableAndTemporaryDirectories) {
    // The path is given without its final slash and must come back with one.
    engine::FileUtils::getInstance()->setWritablePath(dir + "/data");
    EXPECT_EQ(MFFileUtils::getAppWriteablePath(), dir + "/data/");
    testing::internal::CaptureStderr();
    EXPECT_EQ(MFFileUtils::getTemporaryPath(), "") << "no Java side here";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Method getTemporaryPath() does not exist in JNI"),
              std::string::npos);
}

TEST(MFLayoutManagerTest, TabletFlagIsOffUntilStartUpSetsIt) {
    // Depends on other tests having put the shared flag back to false.
    EXPECT_FALSE(MFLayoutManager::sharedManager()->isIPad());
    MFLayoutManager::sharedManager()->setIsIPad(true);
    EXPECT_TRUE(MFLayoutManager::sharedManager()->isIPad());
    MFLayoutManager::sharedManager()->setIsIPad(false);
    EXPECT_EQ(MFGLConst::glOne(), 1);
}

}  // namespace
