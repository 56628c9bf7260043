#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace engine {

namespace {
// Any thread may log (the texture loader does) while the program changes the sink, so the sink
// is swapped under a lock and each message calls the one it took, outside the lock.
struct SinkSlot {
    std::mutex mutex;
    std::shared_ptr<const LogSink> sink;
};

SinkSlot& slot() {
    static SinkSlot* instance = new SinkSlot();
    return *instance;
}

std::shared_ptr<const LogSink> currentSink() {
    std::lock_guard<std::mutex> lock(slot().mutex);
    return slot().sink;
}
}  // namespace

void setLogSink(LogSink newSink) {
    auto replacement = newSink ? std::make_shared<const LogSink>(std::move(newSink)) : nullptr;
    std::lock_guard<std::mutex> lock(slot().mutex);
    slot().sink = std::move(replacement);
}

void log(LogSeverity severity, const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    const std::shared_ptr<const LogSink> sink = currentSink();
    if (sink) {
        (*sink)(severity, buffer);
    } else {
        std::fprintf(stderr, "engine: %s\n", buffer);
    }
}

}  // namespace engine
