#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "android_platform/AndroidLog.h"

// Collects the lines that would reach the system log while it lives, so tests check them
// instead of printing them.
class LogCapture {
public:
    struct Line {
        int priority;
        std::string text;
    };

    LogCapture() { setSystemLogSink(&LogCapture::record, this); }
    ~LogCapture() { setSystemLogSink(nullptr, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const Line& line : lines()) out.push_back(line.text);
        return out;
    }
    // Lines that end with `suffix` (the message after the "File.cpp:42: " prefix).
    std::size_t countEndingWith(const std::string& suffix) const {
        const auto all = texts();
        return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const std::string& text) {
            return text.size() >= suffix.size() &&
                   text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
        }));
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    static void record(int priority, const char* text, void* context) {
        auto* self = static_cast<LogCapture*>(context);
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->lines_.push_back(Line{priority, text});
    }
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

// The one line a failed Java call leaves: at error priority, ending with its fixed failure text.
inline void expectSingleFailureLine(const LogCapture& log, const char* failureText, const char* call) {
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << call;
    EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR) << call;
    EXPECT_EQ(log.countEndingWith(std::string(": ") + failureText), 1u) << call << ": " << lines[0].text;
    // Named after the code that made the call, not after the shared call helper.
    EXPECT_TRUE(std::regex_search(lines[0].text, std::regex("^[A-Za-z]+\\.cpp:[0-9]+: ")) &&
                lines[0].text.rfind("JavaCall.cpp:", 0) != 0)
        << call << ": " << lines[0].text;
}
