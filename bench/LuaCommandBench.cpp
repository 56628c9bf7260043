// Commands per second into a script handler that decodes each text with cjson: through the
// bridge (JSON writing, text building, protected call) against a bare lua_pcall of the same text.
#include <benchmark/benchmark.h>

#include <json/value.h>
#include <json/writer.h>

#include <string>

#include "LuaBridge.h"
#include "engine/lua/LuaEngine.h"

namespace {

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

void setUpScripts() {
    static bool done = false;
    if (done) return;
    done = true;
    LuaBridge::initializeLua();
    engine::LuaEngine::defaultEngine()->executeString(
        "decoded = 0 "
        "function handleCommand(text) local command = cjson.decode(text) "
        "  if command.message then decoded = decoded + 1 end end "
        "LuaBridge:registerBridgeMessageHandler(handleCommand)");
}

Json::Value smallPayload() {
    Json::Value value(Json::objectValue);
    value["error"] = -3;
    value["error_str"] = "ERR_CONNECTING_SERVER";
    return value;
}

// About the size of a full table's state: nine seats, board cards, pots and the betting round.
Json::Value tableStatePayload() {
    Json::Value state(Json::objectValue);
    state["table_id"] = "4815162342";
    state["hand_id"] = "987654321";
    state["button_seat"] = 3;
    state["current_seat"] = 5;
    state["min_raise"] = 400;
    state["big_blind"] = 200;
    state["small_blind"] = 100;
    for (int card = 0; card < 5; ++card) state["board"].append(card * 7 + 3);
    for (int pot = 0; pot < 3; ++pot) {
        Json::Value side(Json::objectValue);
        side["amount"] = 12500 + pot * 3100;
        for (int seat = pot; seat < 9; ++seat) side["seats"].append(seat);
        state["pots"].append(side);
    }
    for (int seat = 0; seat < 9; ++seat) {
        Json::Value player(Json::objectValue);
        player["seat_id"] = seat;
        player["player_id"] = std::to_string(100000 + seat * 7919);
        player["name"] = "Player number " + std::to_string(seat);
        player["chips"] = 250000 - seat * 12345;
        player["bet"] = seat * 200;
        player["status"] = seat % 3 == 0 ? "folded" : "active";
        player["avatar_id"] = 40 + seat;
        player["theme_id"] = seat % 4;
        player["is_sitting_out"] = seat == 8;
        player["time_bank"] = 30.5;
        player["cards"].append(seat * 2);
        player["cards"].append(seat * 2 + 1);
        player["last_action"] = "raise";
        state["players"].append(player);
    }
    return state;
}

std::string commandText(const Json::Value& payload) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return "{\"message\":\"POKER_MESSAGE\", \"data\":" + Json::writeString(builder, payload) + "}";
}

void throughBridge(benchmark::State& state, const Json::Value& payload) {
    setUpScripts();
    LuaBridge* bridge = LuaBridge::sharedManager();
    for (auto _ : state) bridge->callLuaHandleCommandWithJson("POKER_MESSAGE", payload);
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = static_cast<double>(commandText(payload).size());
}

void barePcall(benchmark::State& state, const Json::Value& payload) {
    setUpScripts();
    lua_State* lua = luaState();
    const std::string text = commandText(payload);
    for (auto _ : state) {
        lua_getglobal(lua, "handleCommand");
        lua_pushlstring(lua, text.data(), text.size());
        if (lua_pcall(lua, 1, 1, 0) != 0) state.SkipWithError("the handler failed");
        lua_pop(lua, 1);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_BridgeCommandSmall(benchmark::State& state) { throughBridge(state, smallPayload()); }
void BM_BarePcallSmall(benchmark::State& state) { barePcall(state, smallPayload()); }
void BM_BridgeCommandTableState(benchmark::State& state) { throughBridge(state, tableStatePayload()); }
void BM_BarePcallTableState(benchmark::State& state) { barePcall(state, tableStatePayload()); }

}  // namespace

BENCHMARK(BM_BridgeCommandSmall);
BENCHMARK(BM_BarePcallSmall);
BENCHMARK(BM_BridgeCommandTableState);
BENCHMARK(BM_BarePcallTableState);

BENCHMARK_MAIN();
