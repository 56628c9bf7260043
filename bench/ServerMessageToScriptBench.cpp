// Cost of one server message from the socket bytes to the scripts' command handler having run
// cjson.decode on its text, for a 9-player table state and for a chat line, beside the sum of
// ParseFromArray + protobuf's own MessageToJsonString + cjson.decode of the same messages, and
// beside the floor of the path: protobuf's parse alone and cjson.decode of the scripts' text
// alone (each, and both in one loop), which no conversion can go below.
// The machine is shared, so compare the medians of an interleaved run:
//   ServerMessageToScriptBench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                              --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <google/protobuf/util/json_util.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LuaBridge.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "mflib/MFLog.h"
#include "net/PokerClient.h"
#include "net/PokerServices.h"
#include "support/BenchStreams.h"

namespace {

using benchstreams::Messages;

// A few distinct messages of one type.
constexpr std::size_t kDistinctMessages = 4;

const Messages& tableStates() {
    static const Messages messages = benchstreams::makeMessages(
        [](int n) { return benchstreams::ninePlayerTableState(static_cast<std::uint32_t>(n)); }, kDistinctMessages,
        SIZE_MAX);
    return messages;
}

const Messages& chatLines() {
    static const Messages messages = benchstreams::makeMessages([](int n) { return benchstreams::chatLine(n); },
                                                                kDistinctMessages, SIZE_MAX);
    return messages;
}

// Socket bytes -> hand-off command -> transport -> poker client -> controller -> JSON ->
// the scripts' handler -> cjson.decode. One read per message.
void deliverToScripts(benchmark::State& state, const Messages& messages) {
    benchstreams::prepareDecodingScripts();
    PokerServices* services = PokerServices::sharedManager();
    const benchstreams::JoinedClient joined(services->getPokerClient(), services);

    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& frame = messages.frames[next];
        next = (next + 1) % messages.frames.size();
        benchstreams::receiveRead(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
    }
    state.SetItemsProcessed(state.iterations());
}

// The same messages the obvious way: ParseFromArray (into a new message, or into one reused
// message when `reuse`), protobuf's JSON printer, and the scripts' decode through a protected
// call.
void parsePrintDecode(benchmark::State& state, const Messages& messages, bool reuse) {
    benchstreams::prepareDecodingScripts();
    google::protobuf::util::JsonPrintOptions options;
    options.preserve_proto_field_names = true;
    lua_State* L = benchstreams::defaultLuaState();
    std::string json;
    std::size_t next = 0;
    std::unique_ptr<google::protobuf::Message> reused(messages.prototype->New());
    for (auto _ : state) {
        const std::string& body = messages.bodies[next];
        next = (next + 1) % messages.bodies.size();
        std::unique_ptr<google::protobuf::Message> fresh(reuse ? nullptr : messages.prototype->New());
        google::protobuf::Message* message = reuse ? reused.get() : fresh.get();
        message->ParseFromArray(body.data(), static_cast<int>(body.size()));
        json.clear();
        (void)google::protobuf::util::MessageToJsonString(*message, &json, options);
        engine::LuaStackGuard guard(L);
        lua_getglobal(L, "__decode");
        lua_pushlstring(L, json.data(), json.size());
        if (lua_pcall(L, 1, 0, 0) != 0) state.SkipWithError("cjson.decode failed");
    }
    state.SetItemsProcessed(state.iterations());
}

// The text the scripts' handler receives for each message, written once outside the timing.
std::vector<std::string> scriptTexts(const Messages& messages) {
    std::vector<std::string> texts;
    std::unique_ptr<google::protobuf::Message> message(messages.prototype->New());
    for (const std::string& body : messages.bodies) {
        std::string text;
        if (!message->ParseFromArray(body.data(), static_cast<int>(body.size())) ||
            !PokerServices::pokerMessageCommand(*message, 0, text)) {
            text.clear();
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

enum class FloorPart { Parse, Decode, Both };

// What every path from the bytes to the scripts must do at least: parse the body into a
// reused message and let the scripts decode the JSON text of it.
void floorOfThePath(benchmark::State& state, const Messages& messages, FloorPart part) {
    benchstreams::prepareDecodingScripts();
    const std::vector<std::string> texts = scriptTexts(messages);
    for (const std::string& text : texts) {
        if (text.empty()) {
            state.SkipWithError("the message could not be written as JSON");
            return;
        }
    }
    lua_State* L = benchstreams::defaultLuaState();
    std::unique_ptr<google::protobuf::Message> reused(messages.prototype->New());
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& body = messages.bodies[next];
        const std::string& text = texts[next];
        next = (next + 1) % messages.bodies.size();
        if (part != FloorPart::Decode) {
            if (!reused->ParseFromArray(body.data(), static_cast<int>(body.size()))) {
                state.SkipWithError("the body does not parse");
            }
            benchmark::DoNotOptimize(reused.get());
        }
        if (part != FloorPart::Parse) {
            engine::LuaStackGuard guard(L);
            lua_getglobal(L, "__decode");
            lua_pushlstring(L, text.data(), text.size());
            if (lua_pcall(L, 1, 0, 0) != 0) state.SkipWithError("cjson.decode failed");
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TableState_ToScripts(benchmark::State& state) {
    deliverToScripts(state, tableStates());
}
void BM_TableState_FloorParseAndDecode(benchmark::State& state) {
    floorOfThePath(state, tableStates(), FloorPart::Both);
}
void BM_TableState_FloorParseOnly(benchmark::State& state) {
    floorOfThePath(state, tableStates(), FloorPart::Parse);
}
void BM_TableState_FloorDecodeOnly(benchmark::State& state) {
    floorOfThePath(state, tableStates(), FloorPart::Decode);
}
void BM_TableState_ParsePrintDecode(benchmark::State& state) {
    parsePrintDecode(state, tableStates(), false);
}
void BM_TableState_ReusedParsePrintDecode(benchmark::State& state) {
    parsePrintDecode(state, tableStates(), true);
}
void BM_ChatLine_ToScripts(benchmark::State& state) {
    deliverToScripts(state, chatLines());
}
void BM_ChatLine_ParsePrintDecode(benchmark::State& state) {
    parsePrintDecode(state, chatLines(), false);
}
void BM_ChatLine_ReusedParsePrintDecode(benchmark::State& state) {
    parsePrintDecode(state, chatLines(), true);
}

}  // namespace

BENCHMARK(BM_TableState_ToScripts);
BENCHMARK(BM_TableState_FloorParseAndDecode);
BENCHMARK(BM_TableState_FloorParseOnly);
BENCHMARK(BM_TableState_FloorDecodeOnly);
BENCHMARK(BM_TableState_ParsePrintDecode);
BENCHMARK(BM_TableState_ReusedParsePrintDecode);
BENCHMARK(BM_ChatLine_ToScripts);
BENCHMARK(BM_ChatLine_ParsePrintDecode);
BENCHMARK(BM_ChatLine_ReusedParsePrintDecode);

BENCHMARK_MAIN();
