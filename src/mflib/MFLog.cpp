#include "mflib/MFLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "android_platform/AndroidLog.h"

int gMobileLogLevel = 6;

namespace {

constexpr std::size_t kFormatLimit = 2047;
constexpr std::size_t kLineLimit = 8191;

int priorityForLevel(int level) {
    switch (level) {
        case 3: return ANDROID_LOG_ERROR;
        case 4: return ANDROID_LOG_WARN;
        case 6: return ANDROID_LOG_INFO;
        case 7: return ANDROID_LOG_DEBUG;
        default: return ANDROID_LOG_VERBOSE;
    }
}

const char* fileNameOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

void MFLog(int level, const char* sourcePath, int line, const char* format, ...) {
    if (level > gMobileLogLevel) return;
    char lineFormat[kFormatLimit];
    if (sourcePath && *sourcePath) {
        std::snprintf(lineFormat, sizeof lineFormat, "%s:%d: %s", fileNameOf(sourcePath), line, format);
    } else {
        std::snprintf(lineFormat, sizeof lineFormat, "%s", format);
    }
    char text[kLineLimit];
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(text, sizeof text, lineFormat, args);
#pragma GCC diagnostic pop
    va_end(args);
    androidLog(priorityForLevel(level), text);
}

void MFSetLogLevel(int level) {
    if (level < 3 || level > 8) return;
    gMobileLogLevel = level;
    androidSetLogLevel(level);
}

void MFSimpleLog(const char* format, ...) {
    char text[kLineLimit];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    androidLog(ANDROID_LOG_INFO, text);
}
