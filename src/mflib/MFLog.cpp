/*
 * Formats printf-style messages into fixed stack buffers and hands each finished line to the
 * installed output, or to standard error, and then to an optional tap. MFLog filters by level and
 * adds the source position; MFSimpleLog skips both and shares only the final write. Threshold,
 * output and tap are atomics, so they can change while other threads log.
 */
#include "mflib/MFLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"

std::atomic<int> gMobileLogLevel{6};

namespace {

// Buffer sizes, terminator included: the line format (prefix and caller's format) and the line.
constexpr std::size_t kFormatLimit = 2047;
constexpr std::size_t kLineLimit = 8191;

std::atomic<const MFLogOutput*> gLogOutput{nullptr};
std::atomic<MFLogTap> gLogTap{nullptr};

void writeLine(int level, const char* text) {
    // Acquire pairs with the release store in MFSetLogOutput, so the struct's members are visible
    // here. Only its address is kept: the struct must outlive its use by the logging threads.
    if (const MFLogOutput* output = gLogOutput.load(std::memory_order_acquire)) {
        output->write(level, text);
    } else {
        std::fprintf(stderr, "%s\n", text);
    }
    if (MFLogTap tap = gLogTap.load(std::memory_order_acquire)) tap(level, text);
}

const char* fileNameOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Length of the longest prefix of `format` (at most `limit` bytes) that does not end inside a
// conversion: a format cut in the middle of one would read arguments that are not there.
std::size_t cutFormatLength(const char* format, std::size_t limit) {
    std::size_t safe = 0;
    std::size_t i = 0;
    // Only whole conversions advance `safe`. With "ab%5d" and a limit of 4, the scan passes "ab",
    // meets the limit after "%5" and returns 2. For "%%" the second sign ends the conversion, so
    // the pair stays together.
    while (i < limit && format[i]) {
        if (format[i] != '%') {
            safe = ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < limit && format[j] && std::strchr("#0- +'-.*123456789hlLqjzt", format[j])) ++j;
        if (j >= limit || !format[j]) break;
        i = j + 1;
        safe = i;
    }
    return safe;
}

}  // namespace

void MFLog(int level, const char* sourcePath, int line, const char* format, ...) {
    if (level > gMobileLogLevel.load(std::memory_order_relaxed)) return;
    if (!format) format = "";
    // The file name is written as text, never read as a format.
    char text[kLineLimit];
    int prefixLength = 0;
    if (sourcePath && *sourcePath) {
        prefixLength = std::snprintf(text, kFormatLimit, "%s:%d: ", fileNameOf(sourcePath), line);
        if (prefixLength < 0) prefixLength = 0;
        // snprintf reports the length it wanted, not what it wrote, so an overlong prefix is
        // clipped to the 2046 characters really in the buffer.
        if (static_cast<std::size_t>(prefixLength) >= kFormatLimit) prefixLength = kFormatLimit - 1;
    }
    char callerFormat[kFormatLimit];
    // The prefix uses up part of the format budget: 12 characters of it leave 2047 - 1 - 12 = 2034
    // bytes.
    const std::size_t room = kFormatLimit - 1 - static_cast<std::size_t>(prefixLength);
    const std::size_t formatLength = cutFormatLength(format, room);
    std::memcpy(callerFormat, format, formatLength);
    callerFormat[formatLength] = '\0';

    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(text + prefixLength, sizeof text - static_cast<std::size_t>(prefixLength), callerFormat, args);
#pragma GCC diagnostic pop
    va_end(args);
    writeLine(level, text);
}

void MFSetLogLevel(int level) {
    if (level < 3 || level > 8) return;
    gMobileLogLevel = level;
    if (const MFLogOutput* output = gLogOutput.load(std::memory_order_acquire)) output->setLevel(level);
}

void MFSimpleLog(const char* format, ...) {
    char text[kLineLimit];
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(text, sizeof text, format, args);
#pragma GCC diagnostic pop
    va_end(args);
    writeLine(6, text);
}

void MFSetLogOutput(const MFLogOutput* output) {
    gLogOutput.store(output, std::memory_order_release);
}

void MFInstallEngineLogSink() {
    engine::setLogSink([](engine::LogSeverity severity, const std::string& text) {
        const int level = severity == engine::LogSeverity::Error     ? kLogError
                          : severity == engine::LogSeverity::Warning ? kLogWarning
                                                                     : kLogInfo;
        // The text is passed as an argument, so a percent sign in it prints as it is. The empty
        // path suppresses the position prefix.
        MFLog(level, "", 0, "%s", text.c_str());
    });
}

void MFSetLogTap(MFLogTap tap) {
    gLogTap.store(tap, std::memory_order_release);
}
