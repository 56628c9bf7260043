#include "android_platform/AndroidLog.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "android_platform/JavaCall.h"
#include "mflib/MFLog.h"

namespace {

constexpr const char* kLogClass = "com/moorfield/tamarack/MFLog";

struct SinkSlot {
    SystemLogSink sink;
    void* context;
    SinkSlot* older;
};
std::atomic<SinkSlot*> gSink{nullptr};
// Every slot ever made stays reachable from here: a thread may still be writing through one.
std::atomic<SinkSlot*> gAllSlots{nullptr};

// One write per line, so lines from several threads do not interleave; no allocation, so the
// crash handler can use it.
void writeToStandardError(int priority, const char* text) {
    static const char kLetters[] = "??VDIWEF";
    char line[8300];
    const char letter = priority >= 0 && priority < 8 ? kLetters[priority] : '?';
    int length = std::snprintf(line, sizeof line, "%c/tamarack: %s\n", letter, text);
    if (length < 0) return;
    if (static_cast<std::size_t>(length) >= sizeof line) {
        length = static_cast<int>(sizeof line - 1);
        line[length - 1] = '\n';
    }
    ssize_t ignored = ::write(STDERR_FILENO, line, static_cast<std::size_t>(length));
    (void)ignored;
}

void writeToSystemLog(int priority, const char* text) {
    if (SinkSlot* slot = gSink.load()) {
        slot->sink(priority, text, slot->context);
        return;
    }
    writeToStandardError(priority, text);
}

}  // namespace

void setSystemLogSink(SystemLogSink sink, void* context) {
    SinkSlot* slot = nullptr;
    if (sink) {
        slot = new SinkSlot{sink, context, gAllSlots.load()};
        gAllSlots.store(slot);
    }
    gSink.store(slot);
}

void androidLog(int priority, const char* text) {
    if (!text) text = "";
    // No failure text: the fallback below is the report.
    if (JavaCall::callVoid(kLogClass, "log", "(ILjava/lang/String;)V", nullptr, priority, text)) return;
    writeToSystemLog(priority, text);
}

void androidSetLogLevel(int level) {
    JavaCall::callVoid(kLogClass, "setLogLevel", "(I)V", "Method androidSetLogLevel() does not exist in JNI", level);
}

namespace {

int priorityForLevel(int level) {
    switch (level) {
        case 3: return ANDROID_LOG_ERROR;
        case 4: return ANDROID_LOG_WARN;
        case 6: return ANDROID_LOG_INFO;
        case 7: return ANDROID_LOG_DEBUG;
        default: return ANDROID_LOG_VERBOSE;
    }
}

void logAtLevel(int level, const char* text) {
    androidLog(priorityForLevel(level), text);
}

}  // namespace

const MFLogOutput* androidLogOutput() {
    static const MFLogOutput output{&logAtLevel, &androidSetLogLevel};
    return &output;
}

std::string getCurrentLogFile() {
    return JavaCall::callString(kLogClass, "getCurrentLogFile", "()Ljava/lang/String;",
                                "Method getCurrentLogFile() does not exist in JNI", std::string());
}

char* currentLogfileName() {
    const std::string path = getCurrentLogFile();
    return path.empty() ? nullptr : strdup(path.c_str());
}
