// The web service's lobby: the tables the game server opens on request, at the stakes it
// opens them with, and how many players sit at each right now.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LocalServerHarness.h"
#include "lobby.pb.h"
#include "poker.pb.h"

namespace localserver {
namespace {

using testing::FrameClient;
using testing::Guest;
using testing::ServerProcess;
using testing::signInGuest;

// Checks the lobby list over HTTP against a real server process started for each test. A guest
// signs in, and the uid and token it gets go into the form of each request made under its session.
// One test compares listed stakes and seat counts before and after taking a seat, then joins that
// table over the game port to see the same stakes there. The other sends forms with bad sessions,
// then switches faults on and off in the running server.
std::string sessionForm(const Guest& guest) {
    return "uid=" + std::to_string(guest.id) + "&token=" + guest.token + "&client_app_id=2";
}

// The checks are EXPECT because ASSERT needs a function returning void. After a failure the caller
// still gets whatever "tables" held, so it checks the shape itself.
Json::Value lobbyTables(const ServerProcess& server, const Guest& guest) {
    const auto answer = testing::post(server.httpPort(), "/api/lobby_tables/", sessionForm(guest));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["result"].asString(), "success");
    return answer.body["tables"];
}

// The pointer leads into `tables`, so that value must outlive it. Null when no entry has the id.
const Json::Value* tableNamed(const Json::Value& tables, uint64_t tableId) {
    for (const Json::Value& table : tables) {
        if (table["table_id"].asUInt64() == tableId) return &table;
    }
    return nullptr;
}

TEST(LobbyTablesProcessTest, ListsTheThirtySixTablesWithTheirStakesAndSeats) {
    ServerProcess server({"--seed", "3", "--bots", "2", "--think-ms", "20", "--hand-pause-ms", "100", "--small-blind",
                          "1", "--big-blind", "2"});
    ASSERT_TRUE(server.ready()) << server.readyLine() << server.log();
    const Guest guest = signInGuest(server);

    const Json::Value tables = lobbyTables(server, guest);
    ASSERT_TRUE(tables.isArray());
    ASSERT_EQ(tables.size(), 36u);
    struct Row {
        uint64_t tableId;
        const char* name;
        uint64_t small;
        uint64_t big;
    };
    // The ladder of stakes, round again every ten tables.
    for (const Row& row : {Row{1, "Table 1", 1, 2}, Row{3, "Table 3", 5, 10}, Row{10, "Table 10", 1000, 2000},
                           Row{13, "Table 13", 5, 10}, Row{36, "Table 36", 50, 100}}) {
        SCOPED_TRACE(row.name);
        const Json::Value* table = tableNamed(tables, row.tableId);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ((*table)["name"].asString(), row.name);
        EXPECT_EQ((*table)["small"].asUInt64(), row.small);
        EXPECT_EQ((*table)["big"].asUInt64(), row.big);
        EXPECT_EQ((*table)["max_players"].asInt(), 9);
        EXPECT_EQ((*table)["seated"].asInt(), 0) << "no table is open yet";
    }

    const auto seat = testing::post(server.httpPort(), "/api/request_seat/", sessionForm(guest) + "&table=13");
    ASSERT_EQ(seat.body["result"].asString(), "success") << seat.body;
    const Json::Value after = lobbyTables(server, guest);
    ASSERT_NE(tableNamed(after, 13), nullptr);
    EXPECT_EQ((*tableNamed(after, 13))["seated"].asInt(), 3) << "two bots and the guest";
    EXPECT_EQ((*tableNamed(after, 12))["seated"].asInt(), 0);

    // The table plays the stakes the lobby shows.
    FrameClient client(server.gamePort());
    ASSERT_TRUE(client.connected());
    pb_cs_connect connect;
    connect.set_player_id(guest.id);
    connect.set_user_name("");
    connect.set_table_id(13);
    connect.set_version(31);
    connect.set_message_id(1);
    connect.set_auth_token(guest.token);
    client.send(connect);
    const auto desc = client.waitForType<pb_table_desc>();
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->small(), 5u);
    EXPECT_EQ(desc->big(), 10u);
    EXPECT_TRUE(server.stop()) << server.log();
}

TEST(LobbyTablesProcessTest, IsRefusedWithoutAValidSessionAndFailsWhenSwitchedTo) {
    ServerProcess server({"--bots", "1"});
    ASSERT_TRUE(server.ready()) << server.readyLine() << server.log();
    const Guest guest = signInGuest(server);
    for (const std::string& form :
         {std::string("client_app_id=2"), "uid=" + std::to_string(guest.id) + "&token=wrong",
          "uid=x&token=" + guest.token, "uid=" + std::to_string(guest.id + 1) + "&token=" + guest.token}) {
        SCOPED_TRACE(form);
        const auto answer = testing::post(server.httpPort(), "/api/lobby_tables/", form);
        EXPECT_EQ(answer.status, 401);
        EXPECT_EQ(answer.body["result"].asString(), "err");
        EXPECT_EQ(answer.body["error"].asString(), "invalid_token");
        EXPECT_FALSE(answer.body.isMember("tables"));
    }
    // The switches that make the list fail on purpose.
    ASSERT_TRUE(server.setSwitches("lobby_status=503"));
    const auto unavailable = testing::post(server.httpPort(), "/api/lobby_tables/", sessionForm(guest));
    EXPECT_EQ(unavailable.status, 503);
    EXPECT_EQ(unavailable.body["result"].asString(), "err");
    ASSERT_TRUE(server.setSwitches("lobby_status=200&lobby_result=maintenance"));
    const auto closed = testing::post(server.httpPort(), "/api/lobby_tables/", sessionForm(guest));
    EXPECT_EQ(closed.status, 200);
    EXPECT_EQ(closed.body["result"].asString(), "maintenance");
    ASSERT_TRUE(server.setSwitches("lobby_result=success"));
    EXPECT_EQ(lobbyTables(server, guest).size(), 36u);
    EXPECT_TRUE(server.stop()) << server.log();
}

}  // namespace
}  // namespace localserver
