/*
 * Runs one poll loop over the watched descriptors: each pass empties the wake-up eventfd, runs the
 * posted tasks, calls the handlers of ready descriptors and then runs the due timers. Other
 * threads come in through post and stop, which write to the eventfd so that a sleeping poll
 * returns. The task vector has a lock and the stop flag is atomic; watches and timers have
 * neither, so they may be touched on the loop's thread alone.
 */
#include "EventLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace localserver {

EventLoop::EventLoop() {
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        throw std::runtime_error("eventfd failed");
    }
}

EventLoop::~EventLoop() {
    ::close(wakeFd_);
}

void EventLoop::watch(int fd, short events, FdHandler handler) {
    // Watching a number again replaces its entry under a new generation, so events polled for the
    // earlier watch do not reach the new handler.
    watches_[fd] = Watch{nextGeneration_++, events, std::move(handler)};
}

void EventLoop::setEvents(int fd, short events) {
    auto it = watches_.find(fd);
    if (it != watches_.end()) {
        it->second.events = events;
    }
}

void EventLoop::unwatch(int fd) {
    watches_.erase(fd);
}

uint64_t EventLoop::nowMs() const {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TimerScheduler::TimerId EventLoop::runAfter(uint32_t delayMs, std::function<void()> callback) {
    const TimerId id = nextTimerId_++;
    const uint64_t due = nowMs() + delayMs;
    timers_[id] = Timer{due, std::move(callback)};
    // The second index keeps ids by due time; timers due in the same millisecond run in the order
    // they were set.
    timerOrder_.emplace(due, id);
    return id;
}

void EventLoop::cancel(TimerId id) {
    // The order entry stays behind and is skipped when its time comes.
    timers_.erase(id);
}

void EventLoop::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        tasks_.push_back(std::move(task));
    }
    wake();
}

void EventLoop::stop() {
    stopping_ = true;
    wake();
}

void EventLoop::wake() {
    const uint64_t one = 1;
    // A full counter already means a pending wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

void EventLoop::drainWakeups() {
    uint64_t count;
    while (::read(wakeFd_, &count, sizeof count) > 0) {
    }
}

void EventLoop::runPostedTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        // Swapping frees the lock before the tasks run, so a task may post another one without a
        // deadlock. That one waits for the next pass.
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) {
        task();
    }
}

void EventLoop::runDueTimers() {
    const uint64_t now = nowMs();
    // Timers set while these run wait for the next iteration, even with a zero delay.
    std::vector<TimerId> due;
    for (auto it = timerOrder_.begin(); it != timerOrder_.end() && it->first <= now;) {
        due.push_back(it->second);
        it = timerOrder_.erase(it);
    }
    for (TimerId id : due) {
        auto it = timers_.find(id);
        if (it == timers_.end()) {
            continue;
        }
        // The callback is moved out and its entry erased first, so it may cancel its own id or set
        // new timers while it runs.
        std::function<void()> callback = std::move(it->second.callback);
        timers_.erase(it);
        callback();
    }
}

int EventLoop::pollTimeoutMs() const {
    for (const auto& [due, id] : timerOrder_) {
        if (timers_.count(id) == 0) {
            continue;
        }
        const uint64_t now = nowMs();
        // Due at 5300 with the clock at 5000 gives a wait of 300 ms. The cap of one second also
        // keeps the cast to int in range.
        return due <= now ? 0 : static_cast<int>(std::min<uint64_t>(due - now, 1000));
    }
    return 1000;
}

void EventLoop::run() {
    // Kept across iterations so polling does not allocate each time round.
    std::vector<pollfd> fds;
    std::vector<uint64_t> generations;
    while (!stopping_) {
        fds.clear();
        generations.clear();
        fds.push_back(pollfd{wakeFd_, POLLIN, 0});
        // A filler that keeps both vectors on the same indexes; real generations start at 1.
        generations.push_back(0);
        for (const auto& [fd, watch] : watches_) {
            fds.push_back(pollfd{fd, watch.events, 0});
            generations.push_back(watch.generation);
        }
        const int ready = ::poll(fds.data(), fds.size(), pollTimeoutMs());
        if (ready < 0 && errno != EINTR) {
            throw std::runtime_error("poll failed");
        }
        if (fds[0].revents != 0) {
            // Draining comes before the tasks are taken. In the reverse order, a task posted
            // between the two steps would lose its wake-up and wait for the poll to time out.
            drainWakeups();
        }
        runPostedTasks();
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            // A handler may have closed this descriptor and a new one may reuse the number.
            auto it = watches_.find(fds[i].fd);
            if (it == watches_.end() || it->second.generation != generations[i]) {
                continue;
            }
            // A copy, because the handler may unwatch its own descriptor and so destroy the stored
            // function during the call.
            FdHandler handler = it->second.handler;
            handler(fds[i].revents);
        }
        runDueTimers();
    }
}

}  // namespace localserver
