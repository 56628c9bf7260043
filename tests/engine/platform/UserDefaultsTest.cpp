/*
 * Checks that the settings store keeps its values on disk, rejects damaged files and reports
 * failures. The fixture gives each test an empty directory, points the shared store at a file in
 * it and collects logged errors, so tests can judge both the returned values and the complaints. A
 * restart is imitated by flush followed by reload: flush writes the values out and reload reads
 * the file again. The corruption tests write the file by hand before calling reload.
 */
#include "engine/platform/UserDefaults.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace {

// A file that cannot be opened reads as an empty string. Binary mode keeps line endings exactly as
// stored.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void writeFile(const std::string& path, const std::string& contents) {
    // The temporary stream is closed at the end of the statement, so the contents are written
    // before the function returns.
    std::ofstream(path, std::ios::binary) << contents;
}

bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/userdefaults-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/UserDefaults.txt";
        store()->setFilePath(path_);
        // The sink captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed. Messages below Error severity are dropped and do not affect the counts in the
        // tests.
        engine::setLogSink([this](engine::LogSeverity severity, const std::string& text) {
            if (severity == engine::LogSeverity::Error) errors_.push_back(text);
        });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        store()->setFilePath("");
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    static engine::UserDefaults* store() { return engine::UserDefaults::getInstance(); }

    std::string dir_;
    std::string path_;
    std::vector<std::string> errors_;
};

TEST_F(UserDefaultsTest, ValuesSurviveARestart) {
    // Newline and tab separate entries and fields in the file, and the backslash starts an escape.
    // The text is used as key and as value, so both have to be escaped on writing and restored on
    // reading.
    const std::string awkward = "line\nbreak\ttab \\ back\rslash \xF0\x9F\x82\xA1 end";
    store()->setStringForKey("pref.player_id", "12345");
    store()->setStringForKey(awkward, awkward);
    store()->setIntegerForKey("state.current_gameport", -8443);
    store()->setBoolForKey("state.current_gamessl", true);
    ASSERT_TRUE(store()->flush());

    store()->reload();  // what a new process sees
    EXPECT_EQ(store()->getStringForKey("pref.player_id"), "12345");
    EXPECT_EQ(store()->getStringForKey(awkward), awkward);
    EXPECT_EQ(store()->getIntegerForKey("state.current_gameport"), -8443);
    EXPECT_TRUE(store()->getBoolForKey("state.current_gamessl"));
    EXPECT_EQ(store()->getStringForKey("pref.missing", "fallback"), "fallback");
    // The value was stored as a string, so reading it as an integer gives the default 7, although
    // "12345" would parse as a number.
    EXPECT_EQ(store()->getIntegerForKey("pref.player_id", 7), 7) << "a key is read with its one type";
    EXPECT_TRUE(errors_.empty());

    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "readable by its owner only";
    // No temporary file may remain beside the settings after a successful flush.
    EXPECT_FALSE(exists(path_ + ".tmp"));
}

TEST_F(UserDefaultsTest, ACorruptFileIsKeptAsideAndTheDefaultsServe) {
    const std::string header = "tamarack-settings 1\n";
    // A valid file is the header line followed by lines of type, space, key, tab, value and
    // newline. Each case breaks one part of that; "cut short" lacks only its final newline.
    const struct {
        const char* what;
        std::string contents;
    } cases[] = {
        {"another format", "<plist>\n"},
        {"cut short", header + "s pref.player_id\t42"},
        {"unknown type", header + "x pref.player_id\t42\n"},
        {"bad escape", header + "s pref.player_id\t4\\q2\n"},
        {"integer that is not one", header + "i state.current_gameport\t80x\n"},
        {"boolean that is not one", header + "b state.current_gamessl\tyes\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        // Also removes the ".corrupt" file of the previous case, so that each case gets the plain
        // name and not a numbered one. The asterisk stays outside the quotes for the shell to
        // expand it.
        std::system(("rm -f '" + dir_ + "'/*").c_str());
        writeFile(path_, c.contents);
        errors_.clear();
        store()->reload();

        // The file is rejected as a whole: "cut short" holds a readable 42, yet the default "none"
        // comes back.
        EXPECT_EQ(store()->getStringForKey("pref.player_id", "none"), "none") << c.what;
        ASSERT_EQ(errors_.size(), 1u) << c.what;
        EXPECT_NE(errors_[0].find(path_), std::string::npos) << errors_[0];
        EXPECT_NE(errors_[0].find("defaults used"), std::string::npos) << errors_[0];
        EXPECT_EQ(readFile(path_ + ".corrupt"), c.contents) << c.what;
        // The bad file is moved, not copied, so nothing is left at the original path.
        EXPECT_FALSE(exists(path_)) << c.what;
    }
}

TEST_F(UserDefaultsTest, ASecondCorruptFileDoesNotReplaceTheFirstOneKeptAside) {
    // The plain ".corrupt" name is taken in advance, so the next bad file has to go to
    // ".corrupt.1".
    writeFile(path_ + ".corrupt", "first bad file");
    writeFile(path_, "second bad file");
    store()->reload();
    // After the bad file is set aside the store must still work: this value is flushed to a new
    // file at the original path.
    store()->setStringForKey("pref.player_id", "9");
    ASSERT_TRUE(store()->flush());

    EXPECT_EQ(readFile(path_ + ".corrupt"), "first bad file");
    EXPECT_EQ(readFile(path_ + ".corrupt.1"), "second bad file");
    store()->reload();
    EXPECT_EQ(store()->getStringForKey("pref.player_id"), "9");
}

TEST_F(UserDefaultsTest, NoFileMeansDefaultsWithoutComplaint) {
    EXPECT_EQ(store()->getStringForKey("pref.player_id", "d"), "d");
    EXPECT_FALSE(store()->hasKey("pref.player_id"));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(UserDefaultsTest, AFailedFlushIsReportedAndKeepsTheValuesInMemory) {
    // The parent directory does not exist, and flush must report that as an error naming the path
    // instead of creating it.
    store()->setFilePath(dir_ + "/missing-dir/UserDefaults.txt");
    store()->setStringForKey("pref.player_id", "5");
    EXPECT_FALSE(store()->flush());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("missing-dir"), std::string::npos);
    EXPECT_EQ(store()->getStringForKey("pref.player_id"), "5");
}

}  // namespace
