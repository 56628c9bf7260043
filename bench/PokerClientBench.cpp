// Messages delivered to the poker client's delegate per second, for streams of 9-player table
// states and of chat lines arriving in reads of 1 KiB and 64 KiB, beside the bare cost of
// new + ParseFromArray + delete of the same messages. The machine is shared, so compare the
// medians of an interleaved run:
//   PokerClientBench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                    --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "mflib/MFLog.h"
#include "net/PokerClient.h"
#include "net/PokerClientDelegate.h"
#include "support/BenchStreams.h"

namespace {

using benchstreams::Messages;

constexpr std::size_t kStreamBytes = 1 << 20;

class CountingDelegate : public PokerClientDelegate {
public:
    void pokerClientDidReceiveMessage(const PokerClient*, const google::protobuf::Message* message) override {
        benchmark::DoNotOptimize(message);
        ++delivered;
    }
    void pokerClientDidFailWithError(int) override {}
    std::int64_t delivered = 0;
};

// About a mebibyte of back-to-back frames, and the bodies alone for the baseline.
struct Stream {
    Messages messages;
    std::string bytes;
};

template <typename Make>
Stream makeStream(Make make) {
    Stream stream;
    stream.messages = benchstreams::makeMessages(make, SIZE_MAX, kStreamBytes);
    stream.bytes = stream.messages.stream();
    return stream;
}

const Stream& tableStateStream() {
    static const Stream stream = makeStream(
        [](int n) { return benchstreams::ninePlayerTableState(static_cast<std::uint32_t>(n % 4)); });
    return stream;
}

const Stream& chatStream() {
    static const Stream stream = makeStream([](int n) { return benchstreams::chatLine(n); });
    return stream;
}

// The stream through the Java callback's command, the transport and the client, one read per
// engine frame.
void deliverThroughClient(benchmark::State& state, const Stream& stream) {
    // Errors only: a read of many frames logs one warning, which would only fill the output.
    gMobileLogLevel = 3;
    CountingDelegate delegate;
    auto* client = new PokerClient();
    {
        const benchstreams::JoinedClient joined(client, &delegate);
        const auto readSize = static_cast<std::size_t>(state.range(0));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.bytes.data());
        for (auto _ : state) {
            for (std::size_t at = 0; at < stream.bytes.size(); at += readSize) {
                benchstreams::receiveRead(bytes + at, std::min(readSize, stream.bytes.size() - at));
            }
        }
        state.SetItemsProcessed(delegate.delivered);
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.bytes.size()));
    }
    client->release();
    engine::AutoreleasePool::shared().drain();
}

void newParseDelete(benchmark::State& state, const Stream& stream) {
    std::int64_t parsed = 0;
    for (auto _ : state) {
        for (const std::string& body : stream.messages.bodies) {
            google::protobuf::Message* message = stream.messages.prototype->New();
            benchmark::DoNotOptimize(message->ParseFromArray(body.data(), static_cast<int>(body.size())));
            delete message;
            ++parsed;
        }
    }
    state.SetItemsProcessed(parsed);
}

void BM_TableStates_Client(benchmark::State& state) {
    deliverThroughClient(state, tableStateStream());
}
void BM_TableStates_NewParseDelete(benchmark::State& state) {
    newParseDelete(state, tableStateStream());
}
void BM_ChatLines_Client(benchmark::State& state) {
    deliverThroughClient(state, chatStream());
}
void BM_ChatLines_NewParseDelete(benchmark::State& state) {
    newParseDelete(state, chatStream());
}

BENCHMARK(BM_TableStates_NewParseDelete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableStates_Client)->Arg(1024)->Arg(64 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatLines_NewParseDelete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatLines_Client)->Arg(1024)->Arg(64 * 1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
