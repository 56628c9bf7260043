/*
 * Passes argument lists straight to parseServerOptions, with no server started, and checks what
 * comes back: false and an error text for each refused list, true and a filled ServerOptions for
 * the accepted one. The refused lists sit in one table, and each gets fresh options and an empty
 * error string, so nothing carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServerOptions.h"

namespace localserver {
namespace {

TEST(ServerOptionsTest, BadCommandLinesAreRefusedNamingTheProblem) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"--seed"}, "--seed needs a value"},
        {{"--game-port", "70000"}, "bad value for --game-port: 70000"},
        {{"--bots", "-1"}, "bad value for --bots: -1"},
        {{"--seats", "4", "--bots", "4"}, "--bots must leave a seat for a player"},
        {{"--seats", "1", "--bots", "0"}, "--seats must be at least 2"},
        {{"--small-blind", "5", "--big-blind", "2"}, "blinds and buy-in"},
        {{"--cert", "c.pem"}, "--cert and --key go together"},
        {{"--seat-tls"}, "--seat-tls needs"},
        {{"--envelope", "sometimes"}, "bad value for --envelope: sometimes"},
        {{"--garbage-on-join", "smtp"}, "bad value for --garbage-on-join: smtp"},
        {{"--reject-code", "11"}, "bad value for --reject-code: 11"},
    };
    for (const auto& c : cases) {
        ServerOptions options;
        std::string error;
        EXPECT_FALSE(parseServerOptions(c.args, options, error)) << c.error;
        // The expected text is a fragment searched for anywhere in the message, so the words
        // around it may change.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(ServerOptionsTest, OptionsAndTestSwitchesAreTaken) {
    ServerOptions options;
    std::string error;
    ASSERT_TRUE(
        parseServerOptions({"--seed", "18446744073709551615", "--state-dir", "/tmp/x", "--seat-tls", "--bots", "2",
                            "--reject-actions", "3", "--withhold-responses", "1", "--envelope", "alternate",
                            "--garbage-on-join", "socks", "--drop-pongs", "--advertised-game-port", "4567"},
                           options, error))
        << error;
    // The largest 64-bit value, so a parse through a signed or narrower type would fail here.
    EXPECT_EQ(options.seed, std::optional<uint64_t>(UINT64_MAX));
    // The list has --state-dir and --seat-tls but neither --cert nor --key, and TLS still counts
    // as enabled.
    EXPECT_TRUE(options.tlsEnabled());
    EXPECT_TRUE(options.seatTls);
    EXPECT_EQ(options.bots, 2);
    EXPECT_EQ(options.faults.rejectActions, 3u);
    EXPECT_EQ(options.faults.withholdResponses, 1u);
    EXPECT_EQ(options.faults.envelope, EnvelopeMode::Alternate);
    EXPECT_EQ(options.faults.garbageOnJoin, "socks");
    EXPECT_TRUE(options.faults.dropPongs);
    EXPECT_EQ(options.advertisedGamePort, 4567);
}

}  // namespace
}  // namespace localserver
