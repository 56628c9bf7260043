#pragma once

#include <poll.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "TimerScheduler.h"

namespace localserver {

// A single-threaded poll loop: file descriptors, one-shot timers, and tasks posted from other
// threads. Everything the game server owns runs on the loop's thread.
class EventLoop : public TimerScheduler {
public:
    using FdHandler = std::function<void(short revents)>;

    EventLoop();
    ~EventLoop() override;
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    void watch(int fd, short events, FdHandler handler);
    void setEvents(int fd, short events);
    void unwatch(int fd);

    TimerId runAfter(uint32_t delayMs, std::function<void()> callback) override;
    void cancel(TimerId id) override;
    uint64_t nowMs() const override;

    // Thread-safe: runs the task on the loop's thread, in posting order.
    void post(std::function<void()> task);
    void run();
    // Thread-safe: run() returns after the current iteration.
    void stop();

private:
    struct Watch {
        uint64_t generation;
        short events;
        FdHandler handler;
    };
    struct Timer {
        uint64_t dueMs;
        std::function<void()> callback;
    };

    void wake();
    void drainWakeups();
    void runPostedTasks();
    void runDueTimers();
    int pollTimeoutMs() const;

    int wakeFd_ = -1;
    std::map<int, Watch> watches_;
    uint64_t nextGeneration_ = 1;
    std::map<TimerId, Timer> timers_;
    std::multimap<uint64_t, TimerId> timerOrder_;
    TimerId nextTimerId_ = 1;
    std::mutex tasksMutex_;
    std::vector<std::function<void()>> tasks_;
    std::atomic<bool> stopping_{false};
};

}  // namespace localserver
