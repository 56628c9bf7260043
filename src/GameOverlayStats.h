#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/scene/PerformanceOverlay.h"

// The game's lines of the engine's performance overlay: the scripts' memory, the game
// connection's latency and messages a second, and the actions waiting for their answer.
class GameOverlayStats : public engine::PerformanceOverlay::Provider {
public:
    static constexpr const char* kDebugKey = "overlay";

    static GameOverlayStats* shared();
    // The debug key "overlay" at "on" shows the overlay and "off" hides it; other values and
    // no value leave it as it is.
    static void applyDebugKey();

    std::vector<std::string> overlayLines() override;

private:
    GameOverlayStats() = default;
    double messagesPerSecond(std::uint64_t received, double now);

    struct Sample {
        double time;
        std::uint64_t received;
    };
    std::deque<Sample> samples_;
};
