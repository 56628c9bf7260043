/*
 * Checks how a log call becomes one line in the platform log. A level above the global
 * gMobileLogLevel is dropped; otherwise the source file name and line number go in front of the
 * format, the text is cut to fixed limits and written with a priority chosen by level. LogCapture
 * collects the lines for the tests to read. The threshold is shared by the whole process, so the
 * fixture saves it before each test and puts it back afterwards.
 */
#include "mflib/MFLog.h"

#include <printf.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "android_platform/LogCapture.h"

namespace {

class MFLogTest : public ::testing::Test {
protected:
    void SetUp() override { savedLevel_ = gMobileLogLevel; }
    void TearDown() override { gMobileLogLevel = savedLevel_; }
    LogCapture log_;

private:
    int savedLevel_ = 6;
};

// A conversion of our own that counts how often the C library formats it.
int gCountedFormats = 0;

// Handler for the conversion. It returns the number of characters written, which the C library
// adds to its own total.
int printCounted(FILE* stream, const struct printf_info*, const void* const*) {
    ++gCountedFormats;
    return std::fprintf(stream, "counted");
}

// Tells the C library what the conversion takes from the argument list. n is the room in the two
// arrays, so nothing is stored when it is 0; the result is the number of arguments needed, one
// int.
int countedArgInfo(const struct printf_info*, size_t n, int* argtypes, int* sizes) {
    if (n > 0) {
        argtypes[0] = PA_INT;
        sizes[0] = sizeof(int);
    }
    return 1;
}

TEST_F(MFLogTest, EachLevelIsWrittenWithItsFixedPriority) {
    gMobileLogLevel = 8;
    const struct {
        int level;
        int priority;
    } cases[] = {{3, 6}, {4, 5}, {5, 2}, {6, 4}, {7, 3}, {8, 2}, {1, 2}, {-2, 2}};
    // Priorities do not follow the order of the levels: 5 gives 2, while 6 gives 4. Levels outside
    // 3 to 8, here 1 and -2, are still written, since they are not above the threshold, and get
    // priority 2.
    for (const auto& c : cases) {
        log_.clear();
        MFLog(c.level, "src/x.cpp", 1, "level %d", c.level);
        const auto lines = log_.lines();
        ASSERT_EQ(lines.size(), 1u) << "level " << c.level;
        EXPECT_EQ(lines[0].priority, c.priority) << "level " << c.level;
        EXPECT_EQ(lines[0].text, "x.cpp:1: level " + std::to_string(c.level));
    }
}

TEST_F(MFLogTest, LineStartsWithTheSourceFileNameAndLine) {
    // Only the part after the last slash is kept. Without a path, empty or null, the line number
    // goes too, and the message stands alone.
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/home/build/src/net/PokerClient.cpp", "PokerClient.cpp:42: joined 7"},
        {"PokerClient.cpp", "PokerClient.cpp:42: joined 7"},
        {"", "joined 7"},
        {nullptr, "joined 7"},
        {"dir/odd%sname.cpp", "odd%sname.cpp:42: joined 7"},  // a file name is text, not a format
    };
    for (const auto& c : cases) {
        log_.clear();
        MFLog(6, c.path, 42, "joined %d", 7);
        EXPECT_EQ(log_.texts(), std::vector<std::string>{c.expected}) << (c.path ? c.path : "null");
    }
}

TEST_F(MFLogTest, MessagesAboveTheThresholdAreDroppedUnformatted) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
    // The registration holds for the whole process and must come before the first "%W". The
    // compiler does not know this conversion, hence the silenced warnings.
    ASSERT_EQ(register_printf_specifier('W', printCounted, countedArgInfo), 0);
    gMobileLogLevel = 6;
    gCountedFormats = 0;
    // Level 7 is above the threshold of 6. A count of 0 shows that the arguments were not even
    // formatted, which an empty log alone would not prove.
    MFLog(7, __FILE__, __LINE__, "%W", 1);
    EXPECT_EQ(gCountedFormats, 0);
    EXPECT_TRUE(log_.lines().empty());
    // The same conversion at a level that passes: it shows that the counter works and that the
    // text is formatted exactly once.
    MFLog(6, "", 0, "%W", 1);
    EXPECT_EQ(gCountedFormats, 1);
    EXPECT_EQ(log_.texts(), std::vector<std::string>{"counted"});
#pragma GCC diagnostic pop
}

TEST_F(MFLogTest, LongTextIsCutAtTheLineLimit) {
    const std::string payload(10000, 'a');
    MFLog(6, "/src/File.cpp", 12, "%s", payload.c_str());
    const auto texts = log_.texts();
    ASSERT_EQ(texts.size(), 1u);
    // The limit covers the prefix as well: 13 characters of "File.cpp:12: " leave room for 8177 of
    // the 10000 letters.
    EXPECT_EQ(texts[0].size(), 8190u);  // 8191 bytes with the terminator
    EXPECT_EQ(texts[0].substr(0, 13), "File.cpp:12: ");
}

TEST_F(MFLogTest, LongFormatIsCutAtTheFormatLimitWithoutAHalfConversion) {
    const std::string prefix = "File.cpp:12: ";
    const std::string literal(3000, 'b');
    // Here the long text is the format itself, not an argument, so the smaller format limit
    // applies: 13 characters of prefix and 2033 letters.
    MFLog(6, "/src/File.cpp", 12, literal.c_str());
    ASSERT_EQ(log_.texts().size(), 1u);
    EXPECT_EQ(log_.texts()[0].size(), 2046u);  // 2047 bytes with the terminator

    // The cut falls inside "%d": the half conversion is dropped, nothing else is read.
    log_.clear();
    // With 13 characters of prefix and 2032 letters, the "%" is character 2046, the last one that
    // fits, and the "d" is cut off. The line must end before the "%", at 2045 characters.
    const std::string format = std::string(2046 - prefix.size() - 1, 'c') + "%d";
    MFLog(6, "/src/File.cpp", 12, format.c_str(), 5);
    ASSERT_EQ(log_.texts().size(), 1u);
    EXPECT_EQ(log_.texts()[0], prefix + std::string(2046 - prefix.size() - 1, 'c'));
}

TEST_F(MFLogTest, SetLogLevelTakesOnlyThreeToEight) {
    gMobileLogLevel = 6;
    // Without a Java side, a level that takes effect is also reported to the missing logger.
    const std::string missing = "Method androidSetLogLevel() does not exist in JNI";
    // 2 and 9 are the nearest values on either side of the accepted range.
    for (int ignored : {2, 9, 0, -1}) {
        MFSetLogLevel(ignored);
        EXPECT_EQ(gMobileLogLevel, 6) << ignored;
    }
    EXPECT_EQ(log_.countEndingWith(missing), 0u) << "an ignored level calls nothing";
    MFSetLogLevel(8);
    EXPECT_EQ(gMobileLogLevel, 8);
    EXPECT_EQ(log_.countEndingWith(missing), 1u);
    // Removes the report about the missing logger, so that the next check sees only its own line.
    log_.clear();
    MFLog(8, "", 0, "every level passes");
    EXPECT_EQ(log_.texts(), std::vector<std::string>{"every level passes"});
}

TEST_F(MFLogTest, SimpleLogIgnoresTheThresholdAndWritesInfo) {
    // The strictest level a caller can set; a message with the same priority sent through MFLog at
    // level 6 would be dropped.
    gMobileLogLevel = 3;
    MFSimpleLog("size %dx%d", 1136, 640);
    const auto lines = log_.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, 4);
    EXPECT_EQ(lines[0].text, "size 1136x640");
}

TEST_F(MFLogTest, NoLogFileGivesANullName) {
    EXPECT_EQ(getCurrentLogFile(), "");
    EXPECT_EQ(currentLogfileName(), nullptr);
    // Both calls above look for the Java method, so each leaves one message.
    EXPECT_EQ(log_.countEndingWith("Method getCurrentLogFile() does not exist in JNI"), 2u);
}

// Java threads log while the engine thread changes the threshold: every line is whole, and
// the lines of the level that is always written all arrive. Run under the thread sanitizer,
// this watches the threshold and the sink.
TEST_F(MFLogTest, ThreadsLogWhileTheThresholdChanges) {
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // Level 3 passes at either threshold, so these lines can be counted. Level 7
                // passes only while the threshold is 8, so the number of "detail" lines depends on
                // timing and is not checked.
                MFLog(3, "Worker.cpp", t, "line %d of thread %d", i, t);
                MFLog(7, "Worker.cpp", t, "detail %d", i);
            }
        });
    }
    for (int i = 0; i < 100; ++i) MFSetLogLevel(i % 2 == 0 ? 8 : 3);
    // The log is complete only after every thread has ended.
    for (auto& thread : threads) thread.join();
    std::size_t errors = 0;
    for (const std::string& text : log_.texts()) {
        // Skips lines that do not come from the workers, such as the missing-method reports caused
        // by MFSetLogLevel.
        if (text.rfind("Worker.cpp:", 0) != 0) continue;
        EXPECT_TRUE(text.find(": line ") != std::string::npos || text.find(": detail ") != std::string::npos) << text;
        errors += text.find(": line ") != std::string::npos ? 1 : 0;
    }
    // 4 threads with 200 lines each: 800, none lost.
    EXPECT_EQ(errors, static_cast<std::size_t>(kThreads * kLines));
}

}  // namespace
