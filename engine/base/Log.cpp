/*
 * Formats each message into a fixed buffer and passes it to the installed sink, or to standard
 * error.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

namespace {
LogSink& sink() {
    static LogSink* instance = new LogSink();
    return *instance;
}
}  // namespace

void setLogSink(LogSink newSink) {
    sink() = std::move(newSink);
}

void log(LogSeverity severity, const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 4095 characters plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (sink()) {
        sink()(severity, buffer);
    } else {
        std::fprintf(stderr, "engine: %s\n", buffer);
    }
}

}  // namespace engine
