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
#include "poker.pb.h"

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

// A full table's state as the scripts get it: nine seated players, pots and the board.
Json::Value tableStatePayload() {
    pb_table_state state;
    state.set_table_id(4242);
    state.set_hand_id(880011);
    state.set_round_id(2);
    state.set_state(FLOP);
    state.set_has_dealt(true);
    for (int seat = 0; seat < 9; ++seat) {
        pb_player* player = state.add_players();
        player->set_id(1003 + static_cast<std::uint64_t>(seat));
        player->set_name("Player number " + std::to_string(seat));
        player->set_seat(seat);
        player->set_stack(125000 + static_cast<std::uint64_t>(seat) * 3170);
        player->set_bet(seat % 3 == 0 ? 4000 : 0);
        player->set_state(seat % 3 == 0 ? SPOKE : NOT_SPOKE);
        player->set_time_bank(30);
        player->set_allowed_actions(CHECK | BET | FOLD);
        player->set_avatar("https://assets.example.invalid/Mobile_Avatars_v2/Avatar" + std::to_string(100 + seat) +
                           "/library.json");
        player->set_has_cards(true);
        player->set_sn_id("sn-" + std::to_string(900000 + seat));
    }
    for (int pot = 0; pot < 2; ++pot) {
        pb_pot* p = state.add_pots();
        p->set_total(24000 + pot * 8000);
        for (int seat = 0; seat < 4; ++seat) {
            pb_contribution* c = p->add_contributions();
            c->set_id(1003 + static_cast<std::uint64_t>(seat));
            c->set_amount(6000);
            c->set_seat(seat);
        }
    }
    for (int card = 0; card < 3; ++card) {
        pb_card* c = state.mutable_board()->add_cards();
        c->set_rank(10 + card);
        c->set_suit(card);
    }
    state.set_speaking(4);
    state.set_min_raise(4000);
    state.set_high_bet(4000);
    Json::Value value;
    ProtobufJSON::protobufToJSONVal(state, value);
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
void BM_BridgeTextSmall(benchmark::State& state) { bridgeWithText(state, smallPayload()); }
void BM_BarePcallSmall(benchmark::State& state) { barePcall(state, smallPayload()); }
void BM_BridgeCommandTableState(benchmark::State& state) { throughBridge(state, tableStatePayload()); }
void BM_BridgeTextTableState(benchmark::State& state) { bridgeWithText(state, tableStatePayload()); }
void BM_BarePcallTableState(benchmark::State& state) { barePcall(state, tableStatePayload()); }

}  // namespace

BENCHMARK(BM_BridgeCommandSmall);
BENCHMARK(BM_BridgeTextSmall);
BENCHMARK(BM_BarePcallSmall);
BENCHMARK(BM_BridgeCommandTableState);
BENCHMARK(BM_BridgeTextTableState);
BENCHMARK(BM_BarePcallTableState);

BENCHMARK_MAIN();
