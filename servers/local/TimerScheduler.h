#pragma once

#include <cstdint>
#include <functional>

namespace localserver {

// One-shot timers, so table logic can be stepped by tests without a clock or a socket.
class TimerScheduler {
public:
    using TimerId = uint64_t;

    virtual ~TimerScheduler() = default;
    // Runs the callback once, after at least delayMs milliseconds, never inside this call.
    virtual TimerId runAfter(uint32_t delayMs, std::function<void()> callback) = 0;
    // Cancelling a timer that has fired or was never set does nothing.
    virtual void cancel(TimerId id) = 0;
    virtual uint64_t nowMs() const = 0;
};

}  // namespace localserver
