#pragma once

#include <string>

struct MFLogOutput;

// Android log priorities.
enum AndroidLogPriority {
    ANDROID_LOG_VERBOSE = 2,
    ANDROID_LOG_DEBUG = 3,
    ANDROID_LOG_INFO = 4,
    ANDROID_LOG_WARN = 5,
    ANDROID_LOG_ERROR = 6,
};

// Hands one finished line to the Java logger; without one, the system log (here standard
// error) under the tag "tamarack".
void androidLog(int priority, const char* text);
void androidSetLogLevel(int level);
// What MFLog writes through: its levels as the priorities above, to androidLog.
const MFLogOutput* androidLogOutput();
std::string getCurrentLogFile();
// Heap copy of the log file path (the caller frees it), or null when there is none.
char* currentLogfileName();

// Stands in for the system log, so tests can read what would have reached it. Null restores
// standard error. The sink must be safe to call from any thread that logs.
using SystemLogSink = void (*)(int priority, const char* text, void* context);
void setSystemLogSink(SystemLogSink sink, void* context);
