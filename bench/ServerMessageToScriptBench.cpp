// Cost of one server message from the socket bytes to the scripts' command handler having run
// cjson.decode on its text, for a 9-player table state and for a chat line, beside the sum of
// ParseFromArray + protobuf's own MessageToJsonString + cjson.decode of the same messages.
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
#include "android_platform/SocketCalls.h"
#include "android_platform/socketJNI.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "mflib/MFLog.h"
#include "net/JNISocketMessage.h"
#include "net/PokerClient.h"
#include "net/PokerServices.h"
#include "poker.pb.h"

namespace {

constexpr std::uint64_t kTable = 4242;
constexpr std::uint64_t kPlayer = 1003;

class DiscardingSocket : public SocketCalls {
public:
    void connect(const std::string&, std::uint32_t, bool) override {}
    void sendBytes(const std::uint8_t*, std::size_t) override {}
    void disconnect() override {}
};

pb_table_state ninePlayerTableState(std::uint32_t round) {
    pb_table_state state;
    state.set_table_id(kTable);
    state.set_hand_id(880011);
    state.set_round_id(round);
    state.set_state_id(round * 3);
    state.set_state(FLOP);
    state.set_has_dealt(true);
    for (int seat = 0; seat < 9; ++seat) {
        pb_player* player = state.add_players();
        player->set_id(kPlayer + static_cast<std::uint64_t>(seat));
        player->set_name("Player number " + std::to_string(seat));
        player->set_seat(seat);
        player->set_stack(125000 + static_cast<std::uint64_t>(seat) * 3170);
        player->set_bet(seat % 3 == 0 ? 4000 : 0);
        player->set_state(seat % 3 == 0 ? SPOKE : NOT_SPOKE);
        player->set_blind(seat == 1 ? 1000 : seat == 2 ? 2000 : 0);
        player->set_time_bank(30);
        player->set_allowed_actions(CHECK | BET | FOLD);
        player->set_avatar("https://assets.example.invalid/Mobile_Avatars_v2/Avatar" + std::to_string(100 + seat) +
                           "/library.json");
        player->set_has_cards(true);
        player->set_gift_id(static_cast<std::uint64_t>(seat) * 7);
        player->set_sn_id("sn-" + std::to_string(900000 + seat));
    }
    for (int pot = 0; pot < 2; ++pot) {
        pb_pot* p = state.add_pots();
        p->set_total(24000 + static_cast<std::uint64_t>(pot) * 8000);
        for (int seat = 0; seat < 4; ++seat) {
            pb_contribution* c = p->add_contributions();
            c->set_id(kPlayer + static_cast<std::uint64_t>(seat));
            c->set_amount(6000);
            c->set_seat(seat);
        }
    }
    for (int card = 0; card < 3; ++card) {
        pb_card* c = state.mutable_board()->add_cards();
        c->set_rank(10 + card);
        c->set_suit(card);
    }
    state.set_button(0);
    state.set_small(1);
    state.set_big(2);
    state.set_speaking(4);
    state.set_seconds_left(12);
    state.set_min_raise(4000);
    state.set_max_raise(128170);
    state.set_high_bet(4000);
    state.set_bet_step(1000);
    state.set_last_action(RAISE);
    return state;
}

pb_sc_chat chatLine(int n) {
    static const char* const kLines[] = {"nice hand", "gl all", "what a river, unbelievable", "ty"};
    pb_sc_chat chat;
    chat.set_table_id(kTable);
    chat.set_seat(static_cast<std::uint32_t>(n % 9));
    chat.set_text(kLines[n % 4]);
    chat.set_player_id(kPlayer + static_cast<std::uint64_t>(n % 9));
    chat.set_player_name("Player number " + std::to_string(n % 9));
    return chat;
}

void appendBigEndian32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// A few distinct messages of one type: each as a whole frame and as its body alone.
struct Messages {
    std::vector<std::string> frames;
    std::vector<std::string> bodies;
    const google::protobuf::Message* prototype = nullptr;
};

template <typename Make>
Messages makeMessages(Make make) {
    using MessageType = decltype(make(0));
    Messages messages;
    messages.prototype = &MessageType::default_instance();
    for (int n = 0; n < 4; ++n) {
        const MessageType message = make(n);
        const std::string& name = message.GetDescriptor()->full_name();
        std::string body = message.SerializeAsString();
        std::string frame;
        appendBigEndian32(frame, static_cast<std::uint32_t>(name.size()));
        frame += name;
        appendBigEndian32(frame, static_cast<std::uint32_t>(body.size()));
        frame += body;
        messages.frames.push_back(std::move(frame));
        messages.bodies.push_back(std::move(body));
    }
    return messages;
}

const Messages& tableStates() {
    static const Messages messages = makeMessages([](int n) { return ninePlayerTableState(static_cast<std::uint32_t>(n)); });
    return messages;
}

const Messages& chatLines() {
    static const Messages messages = makeMessages([](int n) { return chatLine(n); });
    return messages;
}

lua_State* luaState() { return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState(); }

// The scripts' side of both paths: a function that decodes the text it is given, as a real
// command handler does first.
void prepareScripts() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    gMobileLogLevel = 3;
    LuaBridge::initializeLua();
    engine::LuaEngine::defaultEngine()->executeString(
        "__decoded = 0\n"
        "function __decode(text) local value = cjson.decode(text) __decoded = __decoded + 1 end\n"
        "LuaBridge:registerBridgeMessageHandler(__decode)");
}

// Socket bytes -> hand-off command -> transport -> poker client -> controller -> JSON ->
// the scripts' handler -> cjson.decode. One read per message.
void deliverToScripts(benchmark::State& state, const Messages& messages) {
    prepareScripts();
    DiscardingSocket socket;
    androidSetSocketCalls(&socket);
    PokerServices* services = PokerServices::sharedManager();
    PokerClient* client = services->getPokerClient();
    client->setDelegate(services);
    client->openConnection("127.0.0.1", 1, false);
    client->connectToTable(kPlayer, kTable, nullptr, nullptr);

    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& frame = messages.frames[next];
        next = (next + 1) % messages.frames.size();
        JNISocketMessage::createReceivedBytes(reinterpret_cast<const std::uint8_t*>(frame.data()),
                                              static_cast<std::uint32_t>(frame.size()))
            ->execute(0);
        engine::AutoreleasePool::shared().drain();
    }
    state.SetItemsProcessed(state.iterations());

    client->closeConnection();
    engine::AutoreleasePool::shared().drain();
    androidSetSocketCalls(nullptr);
}

// The same messages the obvious way: ParseFromArray (into a new message, or into one reused
// message when `reuse`), protobuf's JSON printer, and the scripts' decode through a protected
// call.
void parsePrintDecode(benchmark::State& state, const Messages& messages, bool reuse) {
    prepareScripts();
    google::protobuf::util::JsonPrintOptions options;
    options.preserve_proto_field_names = true;
    lua_State* L = luaState();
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

void BM_TableState_ToScripts(benchmark::State& state) { deliverToScripts(state, tableStates()); }
void BM_TableState_ParsePrintDecode(benchmark::State& state) { parsePrintDecode(state, tableStates(), false); }
void BM_TableState_ReusedParsePrintDecode(benchmark::State& state) { parsePrintDecode(state, tableStates(), true); }
void BM_ChatLine_ToScripts(benchmark::State& state) { deliverToScripts(state, chatLines()); }
void BM_ChatLine_ParsePrintDecode(benchmark::State& state) { parsePrintDecode(state, chatLines(), false); }
void BM_ChatLine_ReusedParsePrintDecode(benchmark::State& state) { parsePrintDecode(state, chatLines(), true); }

}  // namespace

BENCHMARK(BM_TableState_ToScripts);
BENCHMARK(BM_TableState_ParsePrintDecode);
BENCHMARK(BM_TableState_ReusedParsePrintDecode);
BENCHMARK(BM_ChatLine_ToScripts);
BENCHMARK(BM_ChatLine_ParsePrintDecode);
BENCHMARK(BM_ChatLine_ReusedParsePrintDecode);

BENCHMARK_MAIN();
