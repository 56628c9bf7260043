#pragma once

#include <atomic>

// The one logging entry point of the native core: MFLog(level, __FILE__, __LINE__, format, ...).
// Written when level <= gMobileLogLevel; lines read "File.cpp:42: message". Callable from any
// thread; filtered messages are not formatted. The threshold is atomic: the engine thread sets it
// while other threads log.
extern std::atomic<int> gMobileLogLevel;

// The levels the native core logs at; lower is more severe. Scripts may log at any number.
constexpr int kLogError = 3;
constexpr int kLogWarning = 4;
constexpr int kLogInfo = 6;

void MFLog(int level, const char* sourcePath, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
// Only 3 to 8 take effect; the Java logger is told the new level.
void MFSetLogLevel(int level);
// Unfiltered, unprefixed, at the info priority.
void MFSimpleLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Routes the engine's own diagnostics into this log (errors 3, warnings 4, the rest 6).
void MFInstallEngineLogSink();

// Where finished lines go: the JNI layer's logger, which the shell installs at start. Both calls
// may come from any thread. Until one is installed, lines go to standard error.
struct MFLogOutput {
    void (*write)(int level, const char* text);
    void (*setLevel)(int level);
};
void MFSetLogOutput(const MFLogOutput* output);

// A second, optional reader of every finished line (level and text), called after the output on
// the logging thread; null removes it. For the developer's tools that watch the log.
using MFLogTap = void (*)(int level, const char* text);
void MFSetLogTap(MFLogTap tap);
