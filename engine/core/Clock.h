#pragma once

#include <functional>

namespace engine {

// The engine's monotonic clock, in seconds. Tests replace its source to step time.
class Clock {
public:
    using Source = std::function<double()>;

    static double now();
    static void setSource(Source source);  // an empty source restores the steady clock
};

// A clock that advances only when told to, for tests.
class ManualClock {
public:
    ManualClock();
    ~ManualClock();
    void advance(double seconds) { now_ += seconds; }
    double now() const { return now_; }

private:
    double now_ = 1000.0;
};

}  // namespace engine
