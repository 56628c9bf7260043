// Messages delivered to the poker client's delegate per second, for streams of 9-player table
// states and of chat lines arriving in reads of 1 KiB and 64 KiB, beside the bare cost of
// new + ParseFromArray + delete of the same messages. The machine is shared, so compare the
// medians of an interleaved run:
//   PokerClientBench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                    --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "android_platform/SocketCalls.h"
#include "android_platform/socketJNI.h"
#include "engine/base/AutoreleasePool.h"
#include "mflib/MFLog.h"
#include "net/JNISocketMessage.h"
#include "net/PokerClient.h"
#include "net/PokerClientDelegate.h"
#include "poker.pb.h"

namespace {

constexpr std::uint64_t kTable = 4242;
constexpr std::uint64_t kPlayer = 1003;
constexpr std::size_t kStreamBytes = 1 << 20;

// The socket's far end is not needed: what is sent is thrown away.
class DiscardingSocket : public SocketCalls {
public:
    void connect(const std::string&, std::uint32_t, bool) override {}
    void sendBytes(const std::uint8_t*, std::size_t) override {}
    void disconnect() override {}
};

class CountingDelegate : public PokerClientDelegate {
public:
    void pokerClientDidReceiveMessage(const PokerClient*, const google::protobuf::Message* message) override {
        benchmark::DoNotOptimize(message);
        ++delivered;
    }
    void pokerClientDidFailWithError(int) override {}
    std::int64_t delivered = 0;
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
        player->set_gift_id(seat * 7);
        player->set_sn_id("sn-" + std::to_string(900000 + seat));
    }
    for (int pot = 0; pot < 2; ++pot) {
        pb_pot* p = state.add_pots();
        p->set_total(24000 + pot * 8000);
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
    static const char* const kLines[] = {"nice hand", "gl all", "what a river, unbelievable", "ty", "lol",
                                         "who is going to call that?", "brb", "gg wp everyone, see you tomorrow"};
    pb_sc_chat chat;
    chat.set_table_id(kTable);
    chat.set_seat(static_cast<std::uint32_t>(n % 9));
    chat.set_text(kLines[n % 8]);
    chat.set_player_id(kPlayer + static_cast<std::uint64_t>(n % 9));
    chat.set_player_name("Player number " + std::to_string(n % 9));
    return chat;
}

void appendBigEndian32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// About a mebibyte of back-to-back frames, and the bodies alone for the baseline.
struct Stream {
    std::string bytes;
    std::vector<std::string> bodies;
    const google::protobuf::Message* prototype = nullptr;
};

template <typename Make>
Stream makeStream(Make make) {
    using MessageType = decltype(make(0));
    Stream stream;
    stream.prototype = &MessageType::default_instance();
    for (int n = 0; stream.bytes.size() < kStreamBytes; ++n) {
        const MessageType message = make(n);
        const std::string& name = message.GetDescriptor()->full_name();
        std::string body = message.SerializeAsString();
        appendBigEndian32(stream.bytes, static_cast<std::uint32_t>(name.size()));
        stream.bytes += name;
        appendBigEndian32(stream.bytes, static_cast<std::uint32_t>(body.size()));
        stream.bytes += body;
        stream.bodies.push_back(std::move(body));
    }
    return stream;
}

const Stream& tableStateStream() {
    static const Stream stream = makeStream([](int n) { return ninePlayerTableState(static_cast<std::uint32_t>(n % 4)); });
    return stream;
}

const Stream& chatStream() {
    static const Stream stream = makeStream([](int n) { return chatLine(n); });
    return stream;
}

// The stream through the Java callback's command, the transport and the client, one read per
// engine frame.
void deliverThroughClient(benchmark::State& state, const Stream& stream) {
    // Errors only: a read of many frames logs one warning, which would only fill the output.
    gMobileLogLevel = 3;
    DiscardingSocket socket;
    androidSetSocketCalls(&socket);
    CountingDelegate delegate;
    auto* client = new PokerClient();
    client->setDelegate(&delegate);
    client->openConnection("127.0.0.1", 1, false);
    client->connectToTable(kPlayer, kTable, nullptr, nullptr);

    const auto readSize = static_cast<std::size_t>(state.range(0));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.bytes.data());
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.bytes.size(); at += readSize) {
            const std::size_t count = std::min(readSize, stream.bytes.size() - at);
            JNISocketMessage::createReceivedBytes(bytes + at, static_cast<std::uint32_t>(count))->execute(0);
            engine::AutoreleasePool::shared().drain();
        }
    }
    state.SetItemsProcessed(delegate.delivered);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.bytes.size()));

    client->closeConnection();
    client->release();
    engine::AutoreleasePool::shared().drain();
    androidSetSocketCalls(nullptr);
}

void newParseDelete(benchmark::State& state, const Stream& stream) {
    std::int64_t parsed = 0;
    for (auto _ : state) {
        for (const std::string& body : stream.bodies) {
            google::protobuf::Message* message = stream.prototype->New();
            benchmark::DoNotOptimize(message->ParseFromArray(body.data(), static_cast<int>(body.size())));
            delete message;
            ++parsed;
        }
    }
    state.SetItemsProcessed(parsed);
}

void BM_TableStates_Client(benchmark::State& state) { deliverThroughClient(state, tableStateStream()); }
void BM_TableStates_NewParseDelete(benchmark::State& state) { newParseDelete(state, tableStateStream()); }
void BM_ChatLines_Client(benchmark::State& state) { deliverThroughClient(state, chatStream()); }
void BM_ChatLines_NewParseDelete(benchmark::State& state) { newParseDelete(state, chatStream()); }

BENCHMARK(BM_TableStates_NewParseDelete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableStates_Client)->Arg(1024)->Arg(64 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatLines_NewParseDelete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatLines_Client)->Arg(1024)->Arg(64 * 1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
