/*
 * Formats one message and writes it to standard error with the local time in milliseconds, one
 * thread at a time.
 */
#include "ServerLog.h"

#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace localserver {

void serverLog(const char* format, ...) {
    // A longer message is cut to 1023 characters.
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    timeval now;
    ::gettimeofday(&now, nullptr);
    tm local;
    ::localtime_r(&now.tv_sec, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);

    // Shared by all callers, so lines from different threads do not mix.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::fprintf(stderr, "%s.%03ld local-servers: %s\n", stamp, static_cast<long>(now.tv_usec / 1000), message);
}

}  // namespace localserver
