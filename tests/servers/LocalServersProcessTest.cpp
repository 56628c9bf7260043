/*
 * These tests start the server as a separate process and drive it as a game client would, through
 * its web port, its game port and its control routes. The usual path is to sign a guest in over
 * HTTP, ask for a seat to learn the table id, then open a framed connection and send a join with
 * the guest's token. After that each test waits for particular message types, and matches answers
 * to requests by message id. Switches set through the control routes stay in force on that server
 * until they are changed, so the order of steps within a test matters. Each test starts its own
 * server, so nothing carries over between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

#include "JoinFrames.h"
#include "LocalServerHarness.h"
#include "base.pb.h"
#include "poker.pb.h"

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

// Short thinking times and pauses between hands let a whole hand fit within the waits below. The
// tests that need other players at the table rely on the two bots.
std::vector<std::string> fastTable() {
    return {"--seed", "11", "--bots", "2", "--think-ms", "20", "--hand-pause-ms", "100"};
}

TEST(LocalServersProcessTest, AGuestIsSeatedDealtAndPlaysAgainstBots) {
    ServerProcess server(fastTable());
    // Declared after the server, so it is destroyed first, while the server it was given still
    // exists. That order also holds when an ASSERT returns early.
    CleanStop cleanStop(server);
    ASSERT_TRUE(server.ready()) << server.readyLine() << server.log();
    const Guest guest = signInGuest(server);
    const uint64_t tableId = playNow(server, guest);

    FrameClient client(server.gamePort());
    ASSERT_TRUE(client.connected());
    // The message id is chosen by the client, and the answer repeats it. Each new request below
    // takes the next number so that its answer can be told from the others.
    client.send(joinMessage(guest, tableId, 1001));
    auto joined = responseTo(client, 1001);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->response_code(), OKAY);
    ASSERT_TRUE(client.waitForType<pb_table_desc>());

    auto pocket = client.waitForType<pb_pocket_cards>();
    ASSERT_TRUE(pocket) << client.decodeError;
    EXPECT_EQ(pocket->table_id(), tableId);
    EXPECT_EQ(pocket->hand().cards_size(), 2);

    // When the turn comes to us, an illegal raise is refused and a fold is taken.
    auto myTurn = client.waitForType<pb_table_state>(
        [&](const pb_table_state& s) {
            // The speaking field holds a seat, not a player id, so the guest's seat has to be
            // looked up in the same state. A state that does not list the guest is passed over.
            for (const auto& p : s.players()) {
                if (p.id() == guest.id) return s.speaking() == p.seat();
            }
            return false;
        },
        10000);
    ASSERT_TRUE(myTurn);
    EXPECT_GT(myTurn->min_raise(), myTurn->high_bet());
    pb_hp_cm_server command;
    command.set_to_table_id(tableId);
    command.set_from_player_id(guest.id);
    command.set_message_id(1002);
    // The round and hand ids come from the state that gave the guest the turn, so the command
    // refers to the hand now being played.
    command.mutable_action()->set_round_id(myTurn->round_id());
    command.mutable_action()->set_action(RAISE);
    // One more than the high bet: with a high bet of 20 this asks for 21. The refusal has to leave
    // the turn with the guest, or the fold that follows could not be accepted.
    command.mutable_action()->set_amount(myTurn->high_bet() + 1);
    command.mutable_action()->set_hand_id(myTurn->hand_id());
    client.send(command);
    auto refused = responseTo(client, 1002);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->response_code(), E_INVALID);
    // The command is reused with its round and hand ids, but it needs a new message id. Under the
    // old one it would count as a resend of the raise.
    command.set_message_id(1003);
    command.mutable_action()->set_action(FOLD);
    client.send(command);
    auto folded = responseTo(client, 1003);
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->response_code(), OKAY);
    // A resend of the same request is acknowledged without being played again.
    client.send(command);
    auto again = responseTo(client, 1003);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->response_code(), OKAY);

    // The hand still ends with a winner.
    auto winners = client.waitForType<pb_table_state>([](const pb_table_state& s) { return s.winners_size() > 0; },
                                                      15000);
    ASSERT_TRUE(winners);
    // Winners are nested: the state holds a list of entries, each with its own list of winners.
    // The filter above guarantees only that the outer list is not empty.
    EXPECT_GT(winners->winners(0).winners(0).amount(), 0u);

    pb_cs_ping ping;
    ping.set_id(4242);
    client.send(ping);
    auto pong = client.waitForType<pb_sc_pong>();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->id(), 4242u);

    pb_hp_cm_server chat;
    chat.set_to_table_id(tableId);
    chat.set_from_player_id(guest.id);
    chat.set_message_id(1004);
    chat.mutable_chat()->set_table_id(tableId);
    chat.mutable_chat()->set_text("nice hand");
    client.send(chat);
    auto line = client.waitForType<pb_sc_chat>();
    ASSERT_TRUE(line);
    // Chat comes back to its sender too, so one client is enough to check the text and the player
    // id it is marked with.
    EXPECT_EQ(line->text(), "nice hand");
    EXPECT_EQ(line->player_id(), guest.id);

    // The server is stopped before its log is searched, so the search covers the whole session,
    // including the shutdown.
    server.stop();
    EXPECT_EQ(server.log().find(guest.token), std::string::npos) << "the auth token must never be logged";
}

TEST(LocalServersProcessTest, TokensTheServiceDidNotIssueAreRefused) {
    ServerProcess server(fastTable());
    CleanStop cleanStop(server);
    ASSERT_TRUE(server.ready()) << server.log();
    const Guest guest = signInGuest(server);

    // The uid is a real one and only the token is wrong, so the 401 can come only from the token
    // check.
    const auto seat = testing::post(server.httpPort(), "/api/play_now/",
                                    "uid=" + std::to_string(guest.id) + "&token=forged");
    EXPECT_EQ(seat.status, 401);
    EXPECT_EQ(seat.body["result"].asString(), "err");

    FrameClient client(server.gamePort());
    // The copy keeps the guest's real id, which tests the token on the game port in the same way.
    // Here the refusal is a coded answer followed by a close, so both are waited for.
    Guest forged = guest;
    forged.token = "forged";
    client.send(joinMessage(forged, 1, 1001));
    auto refused = responseTo(client, 1001);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->response_code(), E_CREDENTIALS);
    EXPECT_TRUE(client.closedByPeer(2000));
    server.stop();
    EXPECT_EQ(server.log().find("forged"), std::string::npos) << "not even a wrong token is logged";
    EXPECT_EQ(server.log().find(guest.token), std::string::npos);
}

// The steps share one server and one connection, and each builds on the switches left by the step
// before. Moving a step means checking which switches are still set when it runs.
TEST(LocalServersProcessTest, ControlSwitchesChangeTheSessionWhileItRuns) {
    ServerProcess server(fastTable());
    CleanStop cleanStop(server);
    ASSERT_TRUE(server.ready()) << server.log();
    const Guest guest = signInGuest(server);
    const uint64_t tableId = playNow(server, guest);
    FrameClient client(server.gamePort());
    client.send(joinMessage(guest, tableId, 1001));
    ASSERT_TRUE(responseTo(client, 1001));

    // The reject_actions value is a count: 1 rejects the next action and then lets the following
    // one through, as messages 1002 and 1003 show.
    auto faults = testing::post(server.httpPort(), "/control/faults", "drop_pongs=1&reject_actions=1&envelope=always");
    ASSERT_EQ(faults.status, 200);
    pb_cs_ping ping;
    ping.set_id(1);
    client.send(ping);
    // Proving that nothing comes takes the whole timeout, so it is kept to half a second.
    EXPECT_FALSE(client.waitForType<pb_sc_pong>(nullptr, 500)) << "pongs are dropped";

    pb_hp_cm_server command;
    command.set_to_table_id(tableId);
    command.set_from_player_id(guest.id);
    command.set_message_id(1002);
    command.mutable_action()->set_round_id(1);
    command.mutable_action()->set_action(SITIN);
    client.send(command);
    auto rejected = responseTo(client, 1002);
    ASSERT_TRUE(rejected) << "answers arrive inside envelopes and are opened";
    EXPECT_EQ(rejected->response_code(), E_INVALID);
    command.set_message_id(1003);
    client.send(command);
    auto accepted = responseTo(client, 1003);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->response_code(), OKAY) << "only the next one action was to be rejected";

    // Withheld answers: the action and its first resend go unanswered, the second resend is
    // acknowledged.
    ASSERT_TRUE(server.setSwitches("withhold_responses=2&envelope=bare"));
    // With two answers withheld, message 1004 is sent three times: the first two sends meet
    // silence and the third is answered. The id must stay the same, since that is what marks a
    // resend.
    command.set_message_id(1004);
    client.send(command);
    EXPECT_FALSE(client.waitForType<pb_sc_response>(nullptr, 300));
    client.send(command);
    EXPECT_FALSE(client.waitForType<pb_sc_response>(nullptr, 300));
    client.send(command);
    auto acknowledged = responseTo(client, 1004);
    ASSERT_TRUE(acknowledged);
    EXPECT_EQ(acknowledged->response_code(), OKAY);
    // Three sends of 1004 make one action and two duplicates. Messages 1002 and 1003 were sent
    // once each and add nothing to the counter.
    EXPECT_EQ(server.status()["counters"]["duplicates"].asInt(), 2) << "the resends were not played again";

    // The drop_pongs switch is still on from the first request and has to be cleared, or the
    // delayed pong would never come. The 400 ms delay outlasts the 200 ms wait, so the first wait
    // finds nothing and the second finds pong 3.
    ASSERT_TRUE(server.setSwitches("drop_pongs=0&pong_delay_ms=400"));
    ping.set_id(3);
    client.send(ping);
    EXPECT_FALSE(client.waitForType<pb_sc_pong>(nullptr, 200)) << "the pong is held back";
    auto late = client.waitForType<pb_sc_pong>(nullptr, 3000);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->id(), 3u);
    ASSERT_TRUE(server.setSwitches("pong_delay_ms=0"));

    testing::post(server.httpPort(), "/control/faults", "drop_pongs=0&split_frames=1&envelope=bare");
    ping.set_id(2);
    client.send(ping);
    auto pong = client.waitForType<pb_sc_pong>();
    ASSERT_TRUE(pong) << "a frame cut at every byte still arrives whole";
    EXPECT_EQ(pong->id(), 2u);

    testing::post(server.httpPort(), "/control/foreign_frame", "type=pb_table_state");
    // States of the guest's own table keep arriving on this connection, so the filter accepts only
    // one with another table id.
    auto foreign = client.waitForType<pb_table_state>([&](const pb_table_state& s) { return s.table_id() != tableId; });
    ASSERT_TRUE(foreign);

    testing::post(server.httpPort(), "/control/garbage", "kind=http");
    // The result is ignored on purpose. The wait only makes the client read on until it meets the
    // bytes it cannot decode and records the error.
    client.waitForType<pb_sc_pong>(nullptr, 1000);
    EXPECT_NE(client.decodeError.find("HTTP GET"), std::string::npos) << client.decodeError;

    // The answer counts the connections closed for that player, and the guest holds exactly one.
    const auto closed = testing::post(server.httpPort(), "/control/close", "player=" + std::to_string(guest.id));
    EXPECT_EQ(closed.body["connections"].asInt(), 1);
    EXPECT_TRUE(client.closedByPeer(2000));
}

TEST(LocalServersProcessTest, TlsUsesTheGeneratedCertificate) {
    ServerProcess server(fastTable());
    CleanStop cleanStop(server);
    ASSERT_TRUE(server.ready()) << server.log();
    ASSERT_GT(server.tlsPort(), 0);
    const Guest guest = signInGuest(server);
    const uint64_t tableId = playNow(server, guest);
    // The client gets the server's own certificate file along with the TLS port. From there the
    // join is the same as on the plain port.
    FrameClient client(server.tlsPort(), server.certFile());
    ASSERT_TRUE(client.connected()) << "the certificate names 127.0.0.1";
    client.send(joinMessage(guest, tableId, 1001));
    auto joined = responseTo(client, 1001);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->response_code(), OKAY);
    ASSERT_TRUE(client.waitForType<pb_table_state>());
}

TEST(LocalServersProcessTest, TheWebServiceAnswersJsonEverywhere) {
    ServerProcess server(fastTable());
    CleanStop cleanStop(server);
    ASSERT_TRUE(server.ready()) << server.log();
    // An unknown route must still give a JSON body with a result, so that a client can parse every
    // answer in the same way.
    const auto missing = testing::get(server.httpPort(), "/api/no_such_thing/");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body["result"].asString(), "err");

    ASSERT_EQ(testing::post(server.httpPort(), "/clog/", "log=login_flow&action=logout&uid=7").status, 200);
    ASSERT_EQ(testing::post(server.httpPort(), "/clog/", "log=avatar_manager").status, 200);
    // Records are listed in the order they were posted, so index 0 is the logout event and index 1
    // the avatar_manager one.
    const auto records = testing::get(server.httpPort(), "/clog/");
    ASSERT_EQ(records.body["count"].asInt(), 2);
    EXPECT_EQ(records.body["records"][0]["action"].asString(), "logout");
    EXPECT_EQ(records.body["records"][1]["log"].asString(), "avatar_manager");

    const Guest guest = signInGuest(server);
    // Taking a seat is enough to make the table count as active; the guest never opens a game
    // connection here. The session check below sends only the token and gets the matching uid
    // back.
    playNow(server, guest);
    const auto resumed = testing::post(server.httpPort(), "/api/check_mobile_session/", "token=" + guest.token);
    EXPECT_EQ(resumed.body["profile"]["uid"].asUInt64(), guest.id);
    EXPECT_EQ(resumed.body["profile"]["player_active_games"].size(), 1u) << "the unfinished table is offered back";
    EXPECT_EQ(resumed.body["profile"]["logging_port"].asInt(), server.httpPort());
}

TEST(LocalServersProcessTest, WebSwitchesMakeSignInAndSeatingFailOnPurpose) {
    ServerProcess server(fastTable());
    CleanStop cleanStop(server);
    ASSERT_TRUE(server.ready()) << server.log();
    const Guest guest = signInGuest(server);
    const std::string seatForm = "uid=" + std::to_string(guest.id) + "&token=" + guest.token;

    // One row sets switches, posts a form and names the expected status and result. The rows must
    // run in order, because switches last from one row to the next.
    struct Case {
        std::string switches;
        std::string path;
        std::string form;
        int status;
        std::string result;
    };
    // Several rows undo the one before. The third puts signin_result back to success while setting
    // status 503, the fourth restores 200 and sets no_seats, and the last clears the 500 left by
    // the fifth. Taken out of order, a row could fail because of a switch it does not mention.
    const std::vector<Case> cases = {
        {"signin_result=player_blocked", "/api/guest_session/", "", 200, "player_blocked"},
        {"signin_result=upgrade_required", "/api/check_mobile_session/", "token=" + guest.token, 200,
         "upgrade_required"},
        {"signin_result=success&signin_status=503", "/api/guest_session/", "", 503, "err"},
        {"signin_status=200&seat_result=no_seats", "/api/play_now/", seatForm, 200, "no_seats"},
        {"seat_result=success&seat_status=500", "/api/request_seat/", seatForm + "&table=1", 500, "err"},
        {"seat_status=200", "/api/auto_seat/", seatForm, 200, "success"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches + " " + c.path);
        ASSERT_TRUE(server.setSwitches(c.switches));
        const auto answer = testing::post(server.httpPort(), c.path, c.form);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body["result"].asString(), c.result) << "every answer is JSON with a result";
    }

    // Each of these is refused for a different reason: a status out of range, an unknown name, and
    // a value that is not a valid setting.
    EXPECT_FALSE(server.setSwitches("signin_status=99")) << "not an HTTP status";
    EXPECT_FALSE(server.setSwitches("no_such_switch=1"));
    EXPECT_FALSE(server.setSwitches("drop_pongs=maybe"));
    // The first pair could be applied but the second cannot. The state read next still shows
    // "success", left by the fifth row above, so a request takes effect as a whole or not at all.
    EXPECT_FALSE(server.setSwitches("seat_result=full&reject_actions=x"));
    EXPECT_EQ(server.status()["web"]["seat_result"].asString(), "success") << "a refused request changes nothing";

    ASSERT_TRUE(server.setSwitches("seat_tls=1"));
    EXPECT_TRUE(server.status()["web"]["seat_tls"].asBool());
    const auto secure = testing::post(server.httpPort(), "/api/play_now/", seatForm);
    // A seat answer tells the client which port to join on, so turning seat_tls on must change the
    // port and the secure flag together.
    EXPECT_EQ(secure.body["mobile_port"].asInt(), server.tlsPort());
    EXPECT_EQ(secure.body["mobile_secure"].asInt(), 1);
    EXPECT_EQ(secure.body["mobile_host"].asString(), "127.0.0.1");
    ASSERT_TRUE(server.setSwitches("seat_tls=0"));
    const auto plain = testing::post(server.httpPort(), "/api/play_now/", seatForm);
    EXPECT_EQ(plain.body["mobile_port"].asInt(), server.gamePort());
    EXPECT_EQ(plain.body["secure"].asInt(), 0);
}

// A proxy in front of the game port is reached only if the seat answers name its port.
TEST(LocalServersProcessTest, SeatAnswersNameTheAdvertisedGamePort) {
    std::vector<std::string> args = fastTable();
    // The number only has to differ from the real game port. Nothing connects to it, as the test
    // reads the seat answers alone.
    args.insert(args.end(), {"--advertised-game-port", "4567"});
    ServerProcess server(args);
    CleanStop cleanStop(server);
    ASSERT_TRUE(server.ready()) << server.log();
    const Guest guest = signInGuest(server);
    const std::string seatForm = "uid=" + std::to_string(guest.id) + "&token=" + guest.token;
    const auto plain = testing::post(server.httpPort(), "/api/play_now/", seatForm);
    EXPECT_EQ(plain.body["port"].asInt(), 4567);
    EXPECT_EQ(plain.body["mobile_port"].asInt(), 4567);
    ASSERT_TRUE(server.setSwitches("seat_tls=1"));
    const auto secure = testing::post(server.httpPort(), "/api/play_now/", seatForm);
    EXPECT_EQ(secure.body["mobile_port"].asInt(), server.tlsPort()) << "the TLS port is named as it is";
    const Json::Value table = server.status()["tables"][0];
    // Each seated player accounts for 200 chips, so three players make 600. The check takes the
    // number of players from the same status answer.
    EXPECT_EQ(table["chips_bought_in"].asUInt64(), table["players"].size() * 200u);
    EXPECT_EQ(table["pots"].asUInt64(), 0u) << "no hand starts before the player joins";
}

TEST(LocalServersProcessTest, TheHarnessListsCollectedEventsAndWaitsForThem) {
    ServerProcess server(fastTable());
    CleanStop cleanStop(server);
    ASSERT_TRUE(server.ready()) << server.log();
    EXPECT_EQ(server.webServiceUrl(), "http://127.0.0.1:" + std::to_string(server.httpPort()));
    EXPECT_TRUE(server.events().empty());
    // The event is posted 200 ms late so that the wait below starts before there is anything to
    // find. The thread uses the server by reference and must be joined before the test ends.
    std::thread late([&server] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        testing::post(server.httpPort(), "/clog/", "log=login_flow&action=logout&sn_type=Guest");
    });
    const Json::Value record = server.waitForEvent("action", "logout");
    late.join();
    EXPECT_EQ(record["sn_type"].asString(), "Guest");
    // A wait that runs out gives a null value rather than failing, so callers have to check for
    // it.
    EXPECT_TRUE(server.waitForEvent("action", "never", 100).isNull());
    // Only one event has been collected, at index 0, so a listing from index 1 is empty.
    EXPECT_EQ(server.events(1).size(), 0u) << "listing from an index skips the records before it";
    EXPECT_EQ(server.closeConnections(), 0);
    EXPECT_EQ(server.status()["game_port"].asInt(), server.gamePort());
}

TEST(LocalServersProcessTest, FramesOfOtherTablesAndMessagesGivenByTheTest) {
    ServerProcess server(fastTable());
    CleanStop cleanStop(server);
    ASSERT_TRUE(server.ready()) << server.log();
    const Guest guest = signInGuest(server);
    const uint64_t tableId = playNow(server, guest);
    FrameClient client(server.gamePort());
    client.send(joinMessage(guest, tableId, 1001));
    ASSERT_TRUE(responseTo(client, 1001));

    for (const std::string type : {"pb_table_state", "pb_table_desc", "pb_pocket_cards", "pb_show_hand",
                                   "pb_sc_misdealt_hand", "pb_sc_sng_rebuy", "pb_sc_chat"}) {
        // The trace names the message type in any failure, since all seven types go through the
        // same lines.
        SCOPED_TRACE(type);
        // The return value is the number of connections the frame was sent to, here the guest's
        // single one.
        ASSERT_EQ(server.sendForeignFrame(type, guest.id), 1);
        // The types are known only by name, so the field is read through reflection. The name is
        // compared first because the lookup takes for granted that the message has an unsigned
        // 64-bit table_id; a type added to the list must have one too.
        auto frame = client.waitFor([&](const google::protobuf::Message& m) {
            if (m.GetDescriptor()->full_name() != type) return false;
            const auto* field = m.GetDescriptor()->FindFieldByName("table_id");
            return m.GetReflection()->GetUInt64(m, field) != tableId;
        });
        EXPECT_TRUE(frame) << "a " << type << " of another table arrives";
    }
    // A refused request gives -1, whereas 0 means it was accepted but reached nobody, as for the
    // unconnected player id below.
    EXPECT_EQ(server.sendForeignFrame("pb_sc_pong"), -1);
    EXPECT_EQ(server.writeGarbage("smtp"), -1);
    EXPECT_EQ(server.sendForeignFrame("pb_table_state", guest.id + 1), 0) << "nobody else is connected";

    // The message is given in protobuf text format. The ampersand, which separates fields in a
    // form, has to arrive as part of the text.
    ASSERT_EQ(server.sendMessage("pb_sc_dealer_chat", "table_id: " + std::to_string(tableId) + " text: \"hi & bye\""),
              1);
    // The dealer also tells the hand's actions; the test's own line comes among them.
    auto dealer = client.waitForType<pb_sc_dealer_chat>(
        [](const pb_sc_dealer_chat& line) { return line.text() == "hi & bye"; });
    ASSERT_TRUE(dealer) << "the test's dealer line never came";
    EXPECT_EQ(dealer->table_id(), tableId);
    EXPECT_EQ(server.sendMessage("pb_sc_dealer_chat", "text: \"no table\""), -1) << "a required field is missing";
    // An unknown type and text that cannot be parsed are refused with -1, just like the missing
    // field.
    EXPECT_EQ(server.sendMessage("pb_no_such_message", ""), -1);
    EXPECT_EQ(server.sendMessage("pb_sc_dealer_chat", "table_id: {"), -1);
}

TEST(LocalServersProcessTest, HoleCardsGoOnlyToTheirOwner) {
    // The two players alone: the first hand waits for both of them, so they are dealt in
    // together before their turns running out sits them out.
    ServerProcess server(
        {"--seed", "11", "--bots", "0", "--think-ms", "20", "--hand-pause-ms", "100", "--action-timeout-ms", "100"});
    CleanStop cleanStop(server);
    ASSERT_TRUE(server.ready()) << server.log();
    const Guest first = signInGuest(server);
    const Guest second = signInGuest(server);
    const uint64_t tableId = playNow(server, first);
    ASSERT_EQ(playNow(server, second), tableId) << "both sit at the one open table";
    FrameClient firstClient(server.gamePort());
    FrameClient secondClient(server.gamePort());
    firstClient.send(joinMessage(first, tableId, 1001));
    secondClient.send(joinMessage(second, tableId, 1001));

    // Hole cards by hand, as each player received them, over a few hands.
    using Holdings = std::map<uint64_t, std::vector<std::pair<int, int>>>;
    // Reads pocket cards until three hands are held or 1.5 seconds pass without any. The count is
    // checked before the cards are stored, because storing the first card creates the hand's
    // entry.
    auto collect = [](FrameClient& client, Holdings& holdings) {
        while (auto pocket = client.waitForType<pb_pocket_cards>(nullptr, 1500)) {
            EXPECT_EQ(holdings.count(pocket->hand_id()), 0u) << "one deal per hand";
            for (const pb_card& card : pocket->hand().cards()) {
                holdings[pocket->hand_id()].emplace_back(card.rank(), card.suit());
            }
            if (holdings.size() >= 3) {
                break;
            }
        }
    };
    Holdings firstCards;
    Holdings secondCards;
    // Both connections are read at the same time, so that neither player's frames wait for the
    // other's. Each thread has its own client and map, so no lock is needed, and the join comes
    // before the maps are compared.
    std::thread other([&] { collect(secondClient, secondCards); });
    collect(firstClient, firstCards);
    other.join();
    int sharedHands = 0;
    for (const auto& [hand, cards] : firstCards) {
        auto theirs = secondCards.find(hand);
        // A hand that only one player recorded has nothing to compare, for example when one of
        // them was sitting out.
        if (theirs == secondCards.end()) {
            continue;
        }
        ++sharedHands;
        // Cards dealt from one deck are distinct, so a rank and suit found in both maps would mean
        // that one player was sent the other's card.
        for (const auto& card : cards) {
            EXPECT_EQ(std::count(theirs->second.begin(), theirs->second.end(), card), 0)
                << "hand " << hand << ": each player sees their own two cards only";
        }
    }
    // Without this the test would pass even if the two never shared a hand, as the comparison
    // above would not run at all.
    EXPECT_GT(sharedHands, 0) << "both players were dealt in together";
}

TEST(LocalServersProcessTest, SwitchesThatActAtTheJoin) {
    ServerProcess server(fastTable());
    CleanStop cleanStop(server);
    ASSERT_TRUE(server.ready()) << server.log();
    const Guest guest = signInGuest(server);
    const uint64_t tableId = playNow(server, guest);

    {
        // Each block sets its switch before the client joins and clears it at the end, since the
        // next block uses the same server. The guest joins the same table each time on a new
        // connection.
        ASSERT_TRUE(server.setSwitches("close_on_join=1"));
        FrameClient client(server.gamePort());
        client.send(joinMessage(guest, tableId, 1001));
        EXPECT_TRUE(responseTo(client, 1001));
        EXPECT_TRUE(client.waitForType<pb_table_state>()) << "the table is sent before the close";
        EXPECT_TRUE(client.closedByPeer(2000));
        ASSERT_TRUE(server.setSwitches("close_on_join=0"));
    }
    {
        ASSERT_TRUE(server.setSwitches("garbage_on_join=sslv2"));
        FrameClient client(server.gamePort());
        client.send(joinMessage(guest, tableId, 1002));
        EXPECT_TRUE(responseTo(client, 1002));
        // The join is still answered, but the garbage comes before the table description, so the
        // client never gets to read one.
        EXPECT_FALSE(client.waitForType<pb_table_desc>(nullptr, 1000));
        EXPECT_NE(client.decodeError.find("SSL version 2"), std::string::npos) << client.decodeError;
        // An empty value turns the switch off again.
        ASSERT_TRUE(server.setSwitches("garbage_on_join="));
    }
    {
        // Alternate frames arrive bare and in envelopes; the client sees the same messages.
        ASSERT_TRUE(server.setSwitches("envelope=alternate"));
        FrameClient client(server.gamePort());
        client.send(joinMessage(guest, tableId, 1003));
        EXPECT_TRUE(responseTo(client, 1003));
        EXPECT_TRUE(client.waitForType<pb_table_desc>());
        EXPECT_TRUE(client.waitForType<pb_table_state>());
        // The names are those of the frames as sent, while the received list holds the messages
        // after opening. With alternate envelopes, frame 0 is bare, frame 1 is an envelope holding
        // pb_table_desc and frame 2 is bare. The size is asserted first because the lines below
        // index up to 2.
        ASSERT_GE(client.frameNames.size(), 3u);
        EXPECT_NE(client.frameNames[0], "pb_sr_envelope");
        EXPECT_EQ(client.frameNames[1], "pb_sr_envelope");
        EXPECT_NE(client.frameNames[2], "pb_sr_envelope");
        EXPECT_EQ(client.received[1], "pb_table_desc") << "the envelope is opened";
    }
}

// A stop that collides with the last steps of starting up would show only now and then, so the
// start and stop are repeated ten times with no client in between.
TEST(LocalServersProcessTest, StopsCleanlyEvenRightAfterItIsReady) {
    for (int i = 0; i < 10; ++i) {
        ServerProcess server;
        ASSERT_TRUE(server.ready()) << server.log();
        EXPECT_TRUE(server.stop()) << "attempt " << i << ": " << server.log();
    }
}

}  // namespace
}  // namespace localserver
