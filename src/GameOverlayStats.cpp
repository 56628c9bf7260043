/*
 * Produces the game's text lines for the performance overlay and switches the overlay by a debug
 * key. Each call of overlayLines with a poker client present adds one sample of the
 * received-message count, and the rate is worked out from the samples kept between calls. Without
 * a client only the memory line is returned.
 */
#include "GameOverlayStats.h"

#include <cstdio>

#include "PokerSettings.h"
#include "engine/core/Clock.h"
#include "engine/lua/LuaEngine.h"
#include "net/PokerClient.h"
#include "net/PokerServices.h"

extern "C" {
#include <lua.h>
}

namespace {

constexpr double kRateWindowSeconds = 1.0;

std::string line(const char* format, double value) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Lua reports whole KiB and the remaining bytes separately: 2 and 512 make 2.5. With no engine yet
// the answer is 0, and none is created just to measure it.
double luaKilobytes() {
    engine::LuaEngine* engine = engine::LuaEngine::existingDefaultEngine();
    if (!engine) return 0.0;
    lua_State* state = engine->getLuaStack()->getLuaState();
    return lua_gc(state, LUA_GCCOUNT, 0) + lua_gc(state, LUA_GCCOUNTB, 0) / 1024.0;
}

}  // namespace

GameOverlayStats* GameOverlayStats::shared() {
    static GameOverlayStats* stats = new GameOverlayStats();
    return stats;
}

void GameOverlayStats::applyDebugKey() {
    const std::string value = PokerSettings::sharedManager()->getDebugKey(kDebugKey);
    if (value == "on") engine::PerformanceOverlay::getInstance()->setEnabled(true);
    if (value == "off") engine::PerformanceOverlay::getInstance()->setEnabled(false);
}

std::vector<std::string> GameOverlayStats::overlayLines() {
    std::vector<std::string> lines;
    lines.push_back(line("Lua memory %.0f KiB", luaKilobytes()));
    const PokerClient* client = PokerServices::sharedManager()->getPokerClient();
    if (!client) return lines;
    lines.push_back(line("latency %.0f ms", client->getNetworkLatency() * 1000.0));
    lines.push_back(
        line("messages %.1f/s", messagesPerSecond(client->getReceivedMessageCount(), engine::Clock::now())));
    lines.push_back(line("pending actions %.0f", static_cast<double>(client->getNumPendingRetryActions())));
    return lines;
}

// With samples at 0.0, 0.5 and 1.0 s, a call at 1.6 drops the first, because 0.5 is already a
// window old. If the count rose from 10 at 0.5 to 32 now, the rate is 22 / 1.1 = 20. The first
// call has a span of zero and returns 0.
double GameOverlayStats::messagesPerSecond(std::uint64_t received, double now) {
    samples_.push_back({now, received});
    // The oldest sample kept is the newest one at least a window old.
    while (samples_.size() > 2 && samples_[1].time <= now - kRateWindowSeconds) samples_.pop_front();
    const Sample& oldest = samples_.front();
    const double span = now - oldest.time;
    return span > 0.0 ? static_cast<double>(received - oldest.received) / span : 0.0;
}
