/*
 * Builds repeatable input for benchmarks and drives it through the poker client. Table states and
 * chat lines are computed from their argument alone, and frameOf and Messages turn them into the
 * bytes to feed. JoinedClient routes socket calls to its discarding socket while it lives, and
 * receiveRead runs received bytes as a message; both drain the shared autorelease pool. The script
 * functions share the Lua global __decoded, which prepareDecodingScripts has to set up before
 * decodedByScripts can report a count.
 */
#include "support/BenchStreams.h"

#include "android_platform/JNISocketMessage.h"
#include "android_platform/socketJNI.h"
#include "engine/base/AutoreleasePool.h"
#include "LuaBridge.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "mflib/MFLog.h"
#include "mflib/Buffer.h"
#include "net/PokerClient.h"
#include "net/SessionMessage.h"

namespace benchstreams {

pb_table_state seatedTableState(std::uint32_t round) {
    pb_table_state state;
    state.set_table_id(kTable);
    state.set_hand_id(880011);
    state.set_round_id(round);
    state.set_state(FLOP);
    state.set_has_dealt(true);
    for (int seat = 0; seat < 9; ++seat) {
        pb_player* player = state.add_players();
        player->set_id(kPlayer + static_cast<std::uint64_t>(seat));
        player->set_name("Player number " + std::to_string(seat));
        player->set_seat(seat);
        player->set_stack(125000 + static_cast<std::uint64_t>(seat) * 3170);
        // Seats 0, 3 and 6 have spoken with a bet of 4000, equal to the high bet below; the other
        // six, the speaker in seat 4 among them, have not.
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
    state.set_speaking(4);
    state.set_min_raise(4000);
    state.set_high_bet(4000);
    return state;
}

pb_table_state ninePlayerTableState(std::uint32_t round) {
    pb_table_state state = seatedTableState(round);
    state.set_state_id(round * 3);
    for (int seat = 0; seat < state.players_size(); ++seat) {
        pb_player* player = state.mutable_players(seat);
        player->set_blind(seat == 1 ? 1000 : seat == 2 ? 2000 : 0);
        player->set_gift_id(static_cast<std::uint64_t>(seat) * 7);
    }
    state.set_button(0);
    state.set_small(1);
    state.set_big(2);
    state.set_seconds_left(12);
    // Equals the stack of seat 1: 125000 + 1 * 3170.
    state.set_max_raise(128170);
    state.set_bet_step(1000);
    state.set_last_action(RAISE);
    return state;
}

// The text cycles through 8 lines and the player through 9 seats, so a pair repeats only after 72
// calls: n = 10 gives seat 1 and the third line. n must not be negative, since n % 8 indexes the
// array.
pb_sc_chat chatLine(int n) {
    static const char* const kLines[] = {"nice hand",
                                         "gl all",
                                         "what a river, unbelievable",
                                         "ty",
                                         "lol",
                                         "who is going to call that?",
                                         "brb",
                                         "gg wp everyone, see you tomorrow"};
    pb_sc_chat chat;
    chat.set_table_id(kTable);
    chat.set_seat(static_cast<std::uint32_t>(n % 9));
    chat.set_text(kLines[n % 8]);
    chat.set_player_id(kPlayer + static_cast<std::uint64_t>(n % 9));
    chat.set_player_name("Player number " + std::to_string(n % 9));
    return chat;
}

std::string frameOf(const google::protobuf::Message& message) {
    // The holder gets a clone, so the caller's message stays its own.
    const SessionMessage holder(cloneProtobufMessage(message));
    Buffer frame;
    SessionMessage::serializeBytes(holder, frame);
    // The explicit length keeps zero bytes inside the frame from ending the string early.
    return std::string(reinterpret_cast<const char*>(frame.data()), frame.length());
}

void Messages::add(const google::protobuf::Message& message) {
    // Taken from the first message only; later ones are not checked against it. The factory owns
    // the prototype, so it is not deleted here.
    if (!prototype)
        prototype = google::protobuf::MessageFactory::generated_factory()->GetPrototype(message.GetDescriptor());
    frames.push_back(frameOf(message));
    bodies.push_back(message.SerializeAsString());
    // Must stay the sum of the frame sizes: stream() reserves by it and makeMessages stops by it.
    frameBytes += frames.back().size();
}

std::string Messages::stream() const {
    std::string all;
    all.reserve(frameBytes);
    for (const std::string& frame : frames) all += frame;
    return all;
}

JoinedClient::JoinedClient(PokerClient* client, PokerClientDelegate* delegate) : client_(client) {
    // Set before openConnection so that the connection attempt already reaches the discarding
    // socket.
    androidSetSocketCalls(&socket_);
    client_->setDelegate(delegate);
    client_->openConnection("127.0.0.1", 1, false);
    client_->connectToTable(kPlayer, kTable, nullptr, nullptr);
}

JoinedClient::~JoinedClient() {
    // Closing and draining come first, while socket_ is still installed. The pointer is cleared
    // last but before socket_, a member, is destroyed after this body.
    client_->closeConnection();
    engine::AutoreleasePool::shared().drain();
    androidSetSocketCalls(nullptr);
}

void receiveRead(const std::uint8_t* bytes, std::size_t count) {
    JNISocketMessage::createReceivedBytes(bytes, static_cast<std::uint32_t>(count))->execute(0);
    // Stands for the end of the frame, so objects autoreleased by one read do not pile up over a
    // long run of reads.
    engine::AutoreleasePool::shared().drain();
}

lua_State* defaultLuaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

void prepareDecodingScripts() {
    static bool prepared = false;
    if (prepared) return;
    // Set before the work, so the handler is registered at most once. The flag is not locked: call
    // this from one thread.
    prepared = true;
    gMobileLogLevel = 3;
    LuaBridge::initializeLua();
    // The count rises only after cjson.decode returns; text that fails to decode raises an error
    // first and is not counted.
    engine::LuaEngine::defaultEngine()->executeString(
        "__decoded = 0\n"
        "function __decode(text) local value = cjson.decode(text) __decoded = __decoded + 1 end\n"
        "LuaBridge:registerBridgeMessageHandler(__decode)");
}

long decodedByScripts() {
    lua_State* L = defaultLuaState();
    engine::LuaStackGuard guard(L);
    lua_getglobal(L, "__decoded");
    // Lua converts nil to 0, so the result is 0 while the global does not exist.
    return static_cast<long>(lua_tointeger(L, -1));
}

}  // namespace benchstreams
