// Memory of the receive path over a long session: 10^6 server messages, table states and chat
// lines in turn, each from the socket bytes through the hand-off command, the transport, the
// poker client and the controller to the scripts' handler decoding it. Resident memory is read
// at the start, after 10^5 messages (the warm-up: caches, pools and the Lua heap have grown to
// their working size) and after 10^6; the growth after the warm-up should stay under 1 MiB.
//   ServerMessageSoakBench            (one run, about a minute on one core)
// The counters are KiB: rss_start, rss_1e5, rss_1e6, and growth_after_warmup = rss_1e6 - rss_1e5.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "LuaBridge.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "mflib/MFLog.h"
#include "net/PokerClient.h"
#include "net/PokerServices.h"
#include "support/BenchStreams.h"

namespace {

constexpr long kWarmUpMessages = 100000;
constexpr long kMessages = 1000000;

// Resident set size in KiB, from /proc/self/statm.
double residentKiB() {
    long pages = 0;
    long resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024.0 : -1;
}

void BM_ReceivePathSoak(benchmark::State& state) {
    benchstreams::prepareDecodingScripts();
    const benchstreams::Messages states = benchstreams::makeMessages(
        [](int n) { return benchstreams::ninePlayerTableState(static_cast<std::uint32_t>(n)); }, 8, SIZE_MAX);
    const benchstreams::Messages chats = benchstreams::makeMessages([](int n) { return benchstreams::chatLine(n); }, 8,
                                                                    SIZE_MAX);
    PokerServices* services = PokerServices::sharedManager();
    const benchstreams::JoinedClient joined(services->getPokerClient(), services);

    auto deliver = [&](long n) {
        const benchstreams::Messages& messages = n % 2 == 0 ? states : chats;
        const std::string& frame = messages.frames[static_cast<std::size_t>(n / 2) % messages.frames.size()];
        benchstreams::receiveRead(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size());
    };
    for (auto _ : state) {
        const long decodedBefore = benchstreams::decodedByScripts();
        const double start = residentKiB();
        long n = 0;
        for (; n < kWarmUpMessages; ++n) deliver(n);
        const double afterWarmUp = residentKiB();
        for (; n < kMessages; ++n) deliver(n);
        const double atEnd = residentKiB();
        if (benchstreams::decodedByScripts() - decodedBefore != kMessages) {
            state.SkipWithError("the scripts did not decode every message");
            break;
        }
        state.counters["rss_start"] = start;
        state.counters["rss_1e5"] = afterWarmUp;
        state.counters["rss_1e6"] = atEnd;
        state.counters["growth_after_warmup"] = atEnd - afterWarmUp;
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

}  // namespace

BENCHMARK(BM_ReceivePathSoak)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
