/*
 * Reads time from one replaceable function, or from the steady clock while none is set.
 */
#include "engine/core/Clock.h"

#include <chrono>

namespace engine {

namespace {
Clock::Source& source() {
    static Clock::Source* instance = new Clock::Source();
    return *instance;
}
}  // namespace

double Clock::now() {
    if (source()) return source()();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Clock::setSource(Source newSource) {
    source() = std::move(newSource);
}

ManualClock::ManualClock() {
    // The lambda captures this, so the destructor has to uninstall it.
    Clock::setSource([this] { return now_; });
}

ManualClock::~ManualClock() {
    Clock::setSource(nullptr);
}

}  // namespace engine
