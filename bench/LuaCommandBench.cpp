// Commands per second into a script handler that decodes each text with cjson: through the
// bridge from a JSON value (writing, text building, protected call), through the bridge from
// text already written, and as a bare lua_pcall of the same text. The machine is shared, so
// compare medians: --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <json/value.h>
#include <json/writer.h>

#include <cstdint>
#include <string>

#include "LuaBridge.h"
#include "ProtobufJSON.h"
#include "engine/lua/LuaEngine.h"
#include "support/BenchStreams.h"

namespace {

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

// A full table's state as the scripts get it: nine seated players, pots and the board.
Json::Value tableStatePayload() {
    Json::Value value;
    ProtobufJSON::protobufToJSONVal(benchstreams::seatedTableState(2), value);
    return value;
}

std::string compactText(const Json::Value& payload) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, payload);
}

// What the handler receives for the payload.
std::string commandText(const Json::Value& payload) {
    return "{\"message\":\"POKER_MESSAGE\", \"data\":" + compactText(payload) + "}";
}

void throughBridge(benchmark::State& state, const Json::Value& payload) {
    setUpScripts();
    LuaBridge* bridge = LuaBridge::sharedManager();
    for (auto _ : state) bridge->callLuaHandleCommandWithJson("POKER_MESSAGE", payload);
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = static_cast<double>(commandText(payload).size());
}

// The same command with its text already written: the bridge's own share of the cost.
void bridgeWithText(benchmark::State& state, const Json::Value& payload) {
    setUpScripts();
    LuaBridge* bridge = LuaBridge::sharedManager();
    const std::string data = compactText(payload);
    for (auto _ : state) bridge->callLuaHandleCommand("POKER_MESSAGE", data);
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = static_cast<double>(commandText(payload).size());
}

void barePcall(benchmark::State& state, const Json::Value& payload) {
    setUpScripts();
    lua_State* lua = benchstreams::defaultLuaState();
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

void BM_BridgeCommandSmall(benchmark::State& state) {
    throughBridge(state, smallPayload());
}
void BM_BridgeTextSmall(benchmark::State& state) {
    bridgeWithText(state, smallPayload());
}
void BM_BarePcallSmall(benchmark::State& state) {
    barePcall(state, smallPayload());
}
void BM_BridgeCommandTableState(benchmark::State& state) {
    throughBridge(state, tableStatePayload());
}
void BM_BridgeTextTableState(benchmark::State& state) {
    bridgeWithText(state, tableStatePayload());
}
void BM_BarePcallTableState(benchmark::State& state) {
    barePcall(state, tableStatePayload());
}

}  // namespace

BENCHMARK(BM_BridgeCommandSmall);
BENCHMARK(BM_BridgeTextSmall);
BENCHMARK(BM_BarePcallSmall);
BENCHMARK(BM_BridgeCommandTableState);
BENCHMARK(BM_BridgeTextTableState);
BENCHMARK(BM_BarePcallTableState);

BENCHMARK_MAIN();
