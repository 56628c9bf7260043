/*
 * Turns the command line into a ServerOptions and holds the matching help text. parseServerOptions
 * builds two tables, one of options that take a value and one of plain flags, walks the arguments
 * once through them, and then checks the rules that span several options. Those checks wait until
 * the loop is done, so the order of arguments does not matter to them. On failure error is set,
 * and the options may already be partly changed, so a caller should use them only after true.
 */
#include "ServerOptions.h"

#include <functional>
#include <limits>
#include <map>

#include "DecimalText.h"

namespace localserver {

namespace {

// Builds a setter that parses a decimal number into target. The limit defaults to the largest
// value of the target's type, so a number within it survives the cast; a smaller limit can be
// passed, as for --bots. The setter keeps a reference, so target must outlive it.
template <typename T>
std::function<bool(const std::string&)> number(T& target, uint64_t max = std::numeric_limits<T>::max()) {
    return [&target, max](const std::string& text) {
        uint64_t value = 0;
        if (!parseDecimal(text, max, value)) {
            return false;
        }
        target = static_cast<T>(value);
        return true;
    };
}

// An empty value is refused, though target has taken it by then; the parse as a whole fails in
// that case.
std::function<bool(const std::string&)> text(std::string& target) {
    return [&target](const std::string& value) {
        target = value;
        return !value.empty();
    };
}

}  // namespace

// The directory is fixed at compile time by the macro.
std::string defaultAvatarDir() {
    return TAMARACK_DEFAULT_AVATAR_DIR;
}

bool parseServerOptions(const std::vector<std::string>& args, ServerOptions& o, std::string& error) {
    uint64_t seed = 0;
    // bots and seats are parsed into local ints that start from the current settings, so an option
    // left out keeps its value. They are copied back only after the loop.
    int bots = o.bots;
    int seats = o.seats;
    bool handPauseGiven = false;
    bool showdownPauseGiven = false;
    // Each entry answers false for a value it refuses. The setters refer to o and to the locals
    // above, which is fine because the map does not outlive this call. The two pause entries raise
    // their "given" marks only once the number was accepted, and --seed writes to o only after its
    // text has parsed.
    const std::map<std::string, std::function<bool(const std::string&)>> withValue = {
        {"--game-port", number(o.gamePort)},
        {"--tls-port", number(o.tlsPort)},
        {"--http-port", number(o.httpPort)},
        {"--advertised-game-port", number(o.advertisedGamePort)},
        {"--bind", text(o.bind)},
        {"--seed", [&](const std::string& v) { return parseDecimal(v, UINT64_MAX, seed) && (o.seed = seed, true); }},
        {"--cert", text(o.certFile)},
        {"--key", text(o.keyFile)},
        {"--state-dir", text(o.stateDir)},
        {"--asset-dir", text(o.assetDir)},
        {"--avatar-dir", text(o.avatarDir)},
        {"--bots", number(bots, 9)},
        {"--seats", number(seats, 10)},
        {"--think-ms", number(o.thinkMs)},
        {"--hand-pause-ms", [&](const std::string& v) { return number(o.handPauseMs)(v) && (handPauseGiven = true); }},
        {"--showdown-pause-ms",
         [&](const std::string& v) { return number(o.showdownPauseMs)(v) && (showdownPauseGiven = true); }},
        {"--rebuy-offer-ms", number(o.rebuyOfferMs)},
        {"--action-timeout-ms", number(o.actionTimeoutMs)},
        {"--small-blind", number(o.smallBlind)},
        {"--big-blind", number(o.bigBlind)},
        {"--buy-in", number(o.buyIn)},
        {"--join-timeout-ms", number(o.limits.joinTimeoutMs)},
        {"--max-connections", number(o.limits.maxConnections)},
        {"--max-buffered-bytes", number(o.limits.maxBufferedBytes)},
        {"--max-buffered-total", number(o.limits.maxBufferedTotal)},
        {"--pong-delay-ms", number(o.faults.pongDelayMs)},
        {"--reject-actions", number(o.faults.rejectActions)},
        {"--reject-code", number(o.faults.rejectCode, 10)},
        {"--withhold-responses", number(o.faults.withholdResponses)},
        {"--envelope", [&](const std::string& v) { return parseEnvelopeMode(v, o.faults.envelope); }},
        {"--garbage-on-join",
         [&](const std::string& v) { return isGarbageKind(v) && text(o.faults.garbageOnJoin)(v); }},
    };
    // Flags take no value and can only switch something on. --help merely sets its mark here;
    // parsing and the checks go on as usual.
    const std::map<std::string, bool*> flags = {
        {"--seat-tls", &o.seatTls},
        {"--drop-pongs", &o.faults.dropPongs},
        {"--split-frames", &o.faults.splitFrames},
        {"--foreign-table-frames", &o.faults.foreignTableFrames},
        {"--close-on-join", &o.faults.closeOnJoin},
        {"--help", &o.help},
    };
    // Each option overwrites what an earlier use of it set, so the last one on the line wins.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (auto flag = flags.find(arg); flag != flags.end()) {
            *flag->second = true;
            continue;
        }
        auto option = withValue.find(arg);
        if (option == withValue.end()) {
            error = "unknown option " + arg;
            return false;
        }
        // This test must come before the value is fetched, or an option at the very end would read
        // past the arguments.
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return false;
        }
        // The increment consumes the value, so the loop does not take it for an option: in "--bind
        // --help" the address becomes "--help". In the message below, args[i] is therefore the
        // value.
        if (!option->second(args[++i])) {
            error = "bad value for " + arg + ": " + args[i];
            return false;
        }
    }
    o.seats = seats;
    o.bots = bots;
    // A pause between hands given alone is meant for every hand: tests and screenshots that set
    // it want their table to move (or to stand still) at that pace.
    if (handPauseGiven && !showdownPauseGiven) {
        // "--hand-pause-ms 500" alone sets both pauses to 500; adding "--showdown-pause-ms 3000",
        // before or after it, keeps 3000 for showdowns.
        o.showdownPauseMs = o.handPauseMs;
    }
    // The upper limit of 10 was already enforced by the option's setter, so only the lower one is
    // left to check.
    if (o.seats < 2) {
        error = "--seats must be at least 2";
        return false;
    }
    // At least one seat stays free: 9 bots need 10 seats. With 3 bots, "--seats 3" is refused
    // unless --bots is lowered too.
    if (o.bots >= o.seats) {
        error = "--bots must leave a seat for a player";
        return false;
    }
    // Blinds of 50 and 100 with a buy-in of 1000 pass; 50 and 40 do not. LobbyTables::configFor
    // leans on this order: it tests only the buy-in for overflow when scaling stakes, which covers
    // the blinds because neither exceeds it.
    if (o.smallBlind == 0 || o.bigBlind < o.smallBlind || o.buyIn < o.bigBlind) {
        error = "blinds and buy-in must satisfy 0 < small <= big <= buy-in";
        return false;
    }
    // Compares two truth values, so it fails when exactly one of the files is named; both or
    // neither is accepted.
    if (o.certFile.empty() != o.keyFile.empty()) {
        error = "--cert and --key go together";
        return false;
    }
    if (o.seatTls && !o.tlsEnabled()) {
        error = "--seat-tls needs --cert and --key or --state-dir";
        return false;
    }
    return true;
}

// The defaults quoted here are plain text, not read from ServerOptions, so a changed default or
// limit has to be changed here as well. A new option needs an entry in one of the parser's tables
// and a line here.
std::string serverUsage() {
    return "usage: tamarack-local-servers [options]\n"
           "  --game-port N --tls-port N --http-port N   ports (0 = any free port)\n"
           "  --bind ADDR                 address to listen on (default 127.0.0.1)\n"
           "  --seed N                    deck and bot seed\n"
           "  --cert FILE --key FILE      TLS certificate and key for the TLS game port\n"
           "  --state-dir DIR             where the players are kept (players.json) and a self-signed\n"
           "                              certificate is made when none is given\n"
           "  --asset-dir DIR             files served under /assets/\n"
           "  --avatar-dir DIR            the avatars the asset service serves (default: the build's)\n"
           "  --bots N --seats N          bots per table, seats per table (default 3 and 9)\n"
           "  --think-ms N                how long a bot thinks (800)\n"
           "  --hand-pause-ms N           pause after a hand won without a showdown (2500)\n"
           "  --showdown-pause-ms N       pause after a showdown, so the cards can be read (6000, or\n"
           "                              the hand pause when only --hand-pause-ms is given)\n"
           "  --action-timeout-ms N       the turn's time; a player whose two turns in a row ran out\n"
           "                              sits out (20000)\n"
           "  --rebuy-offer-ms N          how long a busted player's seat waits for a rebuy (60000)\n"
           "  --small-blind N --big-blind N --buy-in N\n"
           "  --seat-tls                  seat answers name the TLS port\n"
           "  --advertised-game-port N    seat answers name port N for the game (a proxy in front of it)\n"
           "  --join-timeout-ms N         a game connection that has not joined by then is closed (10000)\n"
           "  --max-connections N         game connections beyond N are refused (256)\n"
           "  --max-buffered-bytes N --max-buffered-total N\n"
           "                              bytes of partial frames kept per connection (65536) and in all\n"
           "                              (4194304); the connection holding the most goes first\n"
           "test options:\n"
           "  --drop-pongs --pong-delay-ms N --reject-actions N --reject-code N --withhold-responses N\n"
           "  --split-frames --envelope bare|always|alternate --foreign-table-frames\n"
           "  --garbage-on-join http|post|head|connect|tls|sslv2|socks|long_name|junk --close-on-join\n";
}

}  // namespace localserver
