// The local game server and web service in one process, for the run command and the tests.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "EventCollector.h"
#include "EventLoop.h"
#include "GameServer.h"
#include "IdentityService.h"
#include "PlayerRegistry.h"
#include "ServerLog.h"
#include "ServerOptions.h"
#include "TlsContext.h"
#include "WebService.h"

using namespace localserver;

namespace {

// The seed comes as its own argument because options.seed may be empty; main() settles the value
// first, so the tables and the log line get the same one.
GameServerConfig gameConfig(const ServerOptions& options, uint64_t seed) {
    GameServerConfig config;
    config.bind = options.bind;
    config.gamePort = options.gamePort;
    config.tlsPort = options.tlsPort;
    config.tls = options.tlsEnabled();
    config.certFile = options.certFile;
    config.keyFile = options.keyFile;
    config.table.seats = options.seats;
    config.table.smallBlind = options.smallBlind;
    config.table.bigBlind = options.bigBlind;
    config.table.buyIn = options.buyIn;
    config.table.thinkMs = options.thinkMs;
    config.table.handPauseMs = options.handPauseMs;
    config.table.showdownPauseMs = options.showdownPauseMs;
    config.table.rebuyOfferMs = options.rebuyOfferMs;
    config.table.actionTimeoutMs = options.actionTimeoutMs;
    config.table.seed = seed;
    config.botsPerTable = options.bots;
    config.faults = options.faults;
    config.limits = options.limits;
    return config;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "tamarack-local-servers: %s\n", message.c_str());
    return 1;
}

}  // namespace

// Exit status 2 means the command line was refused, 1 that a start step failed, 0 that help was
// printed or a signal ended the run.
int main(int argc, char** argv) {
    ServerOptions options;
    std::string error;
    if (!parseServerOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "tamarack-local-servers: %s\n%s", error.c_str(), serverUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(serverUsage().c_str(), stdout);
        return 0;
    }
    // Runs only when TLS is on and no certificate was named. It must come before gameConfig(),
    // which copies the two paths.
    if (options.tlsEnabled() && options.certFile.empty() &&
        !TlsContext::ensureSelfSigned(options.stateDir, options.certFile, options.keyFile, error)) {
        return fail(error);
    }
    const uint64_t seed = options.seed ? *options.seed : std::random_device{}();

    // Signals are taken by this thread alone, with sigwait, so the servers stop in order.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // A new thread inherits its creator's signal mask, so the block must come before the game and
    // web threads start. Otherwise SIGTERM could be delivered to one of them and end the process
    // by its default action, and sigwait() would not see it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    PlayerRegistry registry;
    // Without a state directory the registry is not opened. With one, an error ends the start,
    // while a warning is only logged.
    if (!options.stateDir.empty()) {
        std::string warning;
        if (!registry.open(options.stateDir, warning, error)) {
            return fail("the players cannot be loaded: " + error);
        }
        if (!warning.empty()) {
            serverLog("error: %s", warning.c_str());
        }
    }
    IdentityService identity;
    if (!options.stateDir.empty()) {
        std::string warning;
        if (!identity.open(options.stateDir, warning, error)) {
            return fail("the social tokens cannot be loaded: " + error);
        }
        if (!warning.empty()) {
            serverLog("error: %s", warning.c_str());
        }
    }
    EventCollector collector;
    EventLoop loop;
    // The loop and the registry are passed by reference and must outlive the game server. Locals
    // are destroyed in reverse order, so they are declared before it, and the web service, which
    // refers to them all, comes last.
    GameServer game(loop, registry, gameConfig(options, seed));
    if (!game.listen(error)) {
        return fail(error);
    }
    WebServiceConfig webConfig;
    webConfig.bind = options.bind;
    webConfig.port = options.httpPort;
    webConfig.assetDir = options.assetDir;
    webConfig.avatarDir = options.avatarDir;
    webConfig.answers.seatTls = options.seatTls;
    webConfig.answers.advertisedGamePort = options.advertisedGamePort;
    webConfig.identity = &identity;
    WebService web(webConfig, registry, collector, loop, game);
    if (!web.listen(error)) {
        return fail(error);
    }

    // Both listen() calls have succeeded by now, so their early returns never meet a running
    // thread; destroying a joinable std::thread would call std::terminate.
    std::thread gameThread([&loop] { loop.run(); });
    std::thread webThread([&web] { web.serve(); });
    if (!web.waitUntilServing(std::chrono::seconds(10))) {
        // Nothing else can end serve() now: leave without unwinding the threads.
        std::fprintf(stderr, "tamarack-local-servers: the web service did not start\n");
        std::_Exit(1);
    }
    serverLog("listening on %s: http %u, game %u, tls %u, seed %llu", options.bind.c_str(), web.port(), game.gamePort(),
              game.tlsPort(), static_cast<unsigned long long>(seed));
    std::printf("READY http=%u game=%u tls=%u\n", web.port(), game.gamePort(), game.tlsPort());
    // Output to a pipe is buffered in full, so without the flush a process waiting for the READY
    // line would not get it while the servers run.
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    serverLog("stopping on signal %d", signal);
    // The web service stops first, while the loop still runs: a request inside onLoop() waits up
    // to five seconds for work posted there, and a stopped loop would leave it waiting that long.
    web.stop();
    webThread.join();
    loop.stop();
    gameThread.join();
    return 0;
}
