/*
 * Runs a real server process for each test and plays one guest against its bots: sign in over
 * HTTP, get a table from playNow, then join over a framed game connection. Commands carry a
 * message id, and the test waits for the response with that id. The effects are then checked from
 * outside the connection, through the lobby's seat count and the control channel's chip totals.
 * Waits follow the order in which the server sends its messages, so moving one can break a test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "JoinFrames.h"
#include "LocalServerHarness.h"
#include "poker.pb.h"

// A seat as the app holds it over the wire: the turn's clock, sitting out, standing up, busting
// and buying in again, with the chips of the table adding up all the while.

namespace localserver {
namespace {

using testing::CleanStop;
using testing::FrameClient;
using testing::Guest;
using testing::joinMessage;
using testing::playNow;
using testing::responseTo;
using testing::ServerProcess;
using testing::signInGuest;

// Two bots and the guest make three at the table, which is where the lobby counts of 3 and 2 below
// come from. Extra options go after the common ones.
std::vector<std::string> quickBots(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--seed", "5", "--bots", "2", "--think-ms", "20", "--hand-pause-ms", "100"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

pb_hp_cm_server commandFrom(const Guest& guest, uint64_t tableId, uint32_t messageId) {
    pb_hp_cm_server command;
    command.set_to_table_id(tableId);
    command.set_from_player_id(guest.id);
    command.set_message_id(messageId);
    return command;
}

// The round and hand ids are fixed, whatever hand the table is at. The tests use this for SITOUT
// and STANDUP alone, and both are accepted with these ids.
pb_hp_cm_server seatAction(const Guest& guest, uint64_t tableId, uint32_t messageId, action_type action) {
    pb_hp_cm_server command = commandFrom(guest, tableId, messageId);
    command.mutable_action()->set_round_id(0);
    command.mutable_action()->set_action(action);
    command.mutable_action()->set_hand_id(1);
    return command;
}

pb_hp_cm_server rebuyAnswer(const Guest& guest, uint64_t tableId, uint32_t messageId, bool decline) {
    pb_hp_cm_server command = commandFrom(guest, tableId, messageId);
    // Calling mutable_rebuy() marks the field as present even if nothing is filled in, so
    // accepting is an empty rebuy message and only a refusal sets a flag.
    pb_cs_sng_rebuy* rebuy = command.mutable_rebuy();
    if (decline) {
        rebuy->set_decline(true);
    }
    return command;
}

// The pointer leads into the given state and is valid only as long as that state lives. It is null
// when the player is not at the table.
const pb_player* playerIn(const pb_table_state& state, uint64_t id) {
    for (const pb_player& player : state.players()) {
        if (player.id() == id) {
            return &player;
        }
    }
    return nullptr;
}

int seatedInLobby(const ServerProcess& server, const Guest& guest, uint64_t tableId) {
    const auto answer = testing::post(server.httpPort(), "/api/lobby_tables/",
                                      "uid=" + std::to_string(guest.id) + "&token=" + guest.token);
    const Json::Value tables = answer.body["tables"];
    for (const Json::Value& table : tables) {
        if (table["table_id"].asUInt64() == tableId) {
            return table["seated"].asInt();
        }
    }
    // A table missing from the list gives -1, which cannot be mistaken for an empty table's 0.
    return -1;
}

// The control channel's own check of the table: its stacks and pots are what came in minus
// what left.
void expectChipsAddUp(const ServerProcess& server, uint64_t tableId) {
    const Json::Value status = server.status();
    for (const Json::Value& table : status["tables"]) {
        if (table["table_id"].asUInt64() != tableId) {
            continue;
        }
        uint64_t stacks = 0;
        for (const Json::Value& player : table["players"]) {
            stacks += player["stack"].asUInt64();
        }
        // For example, stacks of 180, 200 and 205 with 15 in the pots match 600 bought in and
        // nothing cashed out.
        EXPECT_EQ(stacks + table["pots"].asUInt64(),
                  table["chips_bought_in"].asUInt64() - table["chips_cashed_out"].asUInt64())
            << table;
        return;
    }
    // Reached only when no entry had this id, so a vanished table fails the check instead of
    // skipping it.
    ADD_FAILURE() << "no table " << tableId;
}

TEST(TableSeatsProcessTest, ABustedPlayerIsOfferedARebuyAndHasItAnswered) {
    // The test never bets for the guest, so a short turn limit keeps the hands moving.
    ServerProcess server(quickBots({"--action-timeout-ms", "300"}));
    // Declared after the server, so it is destroyed first, while the server object still exists.
    CleanStop cleanStop(server);
    ASSERT_TRUE(server.ready()) << server.log();
    const Guest guest = signInGuest(server);
    const uint64_t tableId = playNow(server, guest);
    // Held by pointer so that the connection can be replaced later in the test.
    auto client = std::make_unique<FrameClient>(server.gamePort());
    client->send(joinMessage(guest, tableId, 1));
    ASSERT_TRUE(responseTo(*client, 1));

    const int http = server.httpPort();
    const std::string player = "player=" + std::to_string(guest.id);
    // An unknown player gives 404; a stack that is not a number, or none at all, gives 400.
    EXPECT_EQ(testing::post(http, "/control/stack", "player=77&stack=0").status, 404);
    EXPECT_EQ(testing::post(http, "/control/stack", player + "&stack=many").status, 400);
    EXPECT_EQ(testing::post(http, "/control/stack", player).status, 400);
    ASSERT_EQ(testing::post(http, "/control/stack", player + "&stack=0").status, 200);

    auto offer = client->waitForType<pb_sc_sng_rebuy>(nullptr, 15000);
    ASSERT_TRUE(offer) << server.log();
    EXPECT_EQ(offer->table_id(), tableId);
    EXPECT_EQ(offer->amount(), 200u);
    EXPECT_EQ(offer->currency(), 0u);
    EXPECT_EQ(offer->timeout(), 60u);
    ASSERT_EQ(offer->rebuyers_size(), 1);
    EXPECT_EQ(offer->rebuyers(0), guest.id);
    // States are passed over until the guest sits out at 0 and the table is no longer in
    // DISTRIBUTION.
    auto busted = client->waitForType<pb_table_state>([&](const pb_table_state& s) {
        const pb_player* me = playerIn(s, guest.id);
        return me && me->state() == SITTING_OUT && me->stack() == 0 && s.state() != DISTRIBUTION;
    });
    ASSERT_TRUE(busted) << "a busted player keeps the seat, sitting out at 0";
    expectChipsAddUp(server, tableId);

    // The dealer tells the table before the answer goes out.
    client->send(rebuyAnswer(guest, tableId, 2001, false));
    EXPECT_TRUE(client->waitForType<pb_sc_dealer_chat>(
        [](const pb_sc_dealer_chat& chat) { return chat.text().find(" rebuys for 200") != std::string::npos; }));
    auto rebought = responseTo(*client, 2001);
    ASSERT_TRUE(rebought);
    EXPECT_EQ(rebought->response_code(), OKAY);
    // The rebuy just accepted gave the guest chips, so the same kind of answer is now invalid.
    client->send(rebuyAnswer(guest, tableId, 2002, true));
    auto refused = responseTo(*client, 2002);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->response_code(), E_INVALID);
    EXPECT_EQ(refused->response_msg(), "the player has chips: there is no rebuy to decline");
    expectChipsAddUp(server, tableId);

    // Busted again, the player leaves and comes back: the offer stands and is made again.
    ASSERT_EQ(testing::post(http, "/control/stack", player + "&stack=0").status, 200);
    ASSERT_TRUE(client->waitForType<pb_sc_sng_rebuy>(nullptr, 15000));
    // The new client is built before the assignment destroys the old one, so the two connections
    // overlap for a moment.
    client = std::make_unique<FrameClient>(server.gamePort());
    client->send(joinMessage(guest, tableId, 3));
    ASSERT_TRUE(responseTo(*client, 3));
    auto again = client->waitForType<pb_sc_sng_rebuy>();
    ASSERT_TRUE(again);
    EXPECT_LE(again->timeout(), 60u);
    // The repeated offer carries the time left of the 60 seconds, and the range leaves ten for the
    // reconnection.
    EXPECT_GE(again->timeout(), 50u);

    // The busted guest still counts as seated beside the two bots until the offer is declined.
    ASSERT_EQ(seatedInLobby(server, guest, tableId), 3);
    client->send(rebuyAnswer(guest, tableId, 2003, true));
    auto declined = responseTo(*client, 2003);
    ASSERT_TRUE(declined);
    EXPECT_EQ(declined->response_code(), OKAY);
    EXPECT_EQ(seatedInLobby(server, guest, tableId), 2) << "declining gives the seat up";
    expectChipsAddUp(server, tableId);
}

TEST(TableSeatsProcessTest, TheTurnsClockSittingOutAndStandingUpReachTheClient) {
    ServerProcess server(quickBots());
    CleanStop cleanStop(server);
    ASSERT_TRUE(server.ready()) << server.log();
    const Guest guest = signInGuest(server);
    const uint64_t tableId = playNow(server, guest);
    FrameClient client(server.gamePort());
    client.send(joinMessage(guest, tableId, 1));
    ASSERT_TRUE(responseTo(client, 1));
    auto desc = client.waitForType<pb_table_desc>();
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->speed(), 20u);

    // Filled by the predicate below, which sees each state up to the guest's turn, so the clocks
    // of the bots' turns are checked as well.
    std::vector<std::pair<int, uint32_t>> clocks;
    auto myTurn = client.waitForType<pb_table_state>(
        [&](const pb_table_state& s) {
            clocks.emplace_back(s.speaking(), s.seconds_left());
            const pb_player* me = playerIn(s, guest.id);
            EXPECT_TRUE(me && me->has_time_bank() && me->time_bank() == 0);
            // speaking is negative when nobody has the turn, hence the comparison as signed
            // numbers.
            return me && s.speaking() == static_cast<int>(me->seat());
        },
        15000);
    ASSERT_TRUE(myTurn);
    EXPECT_EQ(myTurn->seconds_left(), 20u) << "the state that opens the turn carries all of it";
    for (const auto& [speaking, seconds] : clocks) {
        // Compares two truth values: the clock is zero exactly when nobody speaks. A pair of -1
        // and 0 passes, as does 2 and 20, while 2 and 0 fails.
        EXPECT_EQ(seconds == 0, speaking < 0) << speaking << " " << seconds;
        EXPECT_LE(seconds, 20u);
    }

    client.send(seatAction(guest, tableId, 3000, SITOUT));
    EXPECT_TRUE(client.waitForType<pb_sc_dealer_chat>(
        [](const pb_sc_dealer_chat& chat) { return chat.text().find(" sits out") != std::string::npos; }));
    auto satOut = responseTo(client, 3000);
    ASSERT_TRUE(satOut);
    EXPECT_EQ(satOut->response_code(), OKAY);

    // Sitting out keeps the seat, so the count is still 3; only standing up lowers it.
    EXPECT_EQ(seatedInLobby(server, guest, tableId), 3);
    client.send(seatAction(guest, tableId, 3001, STANDUP));
    auto stood = responseTo(client, 3001);
    ASSERT_TRUE(stood);
    EXPECT_EQ(stood->response_code(), OKAY);
    EXPECT_EQ(seatedInLobby(server, guest, tableId), 2) << "the lobby counts the seat as free at once";
    expectChipsAddUp(server, tableId);
}

TEST(TableSeatsProcessTest, ANineSeatTablePlaysEightBotsAndThePlayer) {
    // Eight bots on nine seats leave exactly one for the guest, the most bots this table size can
    // take.
    ServerProcess server({"--bots", "8", "--seats", "9", "--think-ms", "20"});
    CleanStop cleanStop(server);
    ASSERT_TRUE(server.ready()) << server.log();
    const Guest guest = signInGuest(server);
    const uint64_t tableId = playNow(server, guest);
    FrameClient client(server.gamePort());
    client.send(joinMessage(guest, tableId, 1));
    ASSERT_TRUE(responseTo(client, 1));
    auto desc = client.waitForType<pb_table_desc>();
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->max_players(), 9u);
    // Waits for a state that deals cards, since earlier ones may come before the hand has started.
    auto dealt = client.waitForType<pb_table_state>(
        [](const pb_table_state& s) { return s.deal_to_players_size() > 0; });
    ASSERT_TRUE(dealt);
    EXPECT_EQ(dealt->players_size(), 9);
    EXPECT_EQ(dealt->deal_to_players_size(), 9);
    // With all nine seats taken, nobody else can sit.
    EXPECT_EQ(dealt->can_sit(), 0u);
}

}  // namespace
}  // namespace localserver
