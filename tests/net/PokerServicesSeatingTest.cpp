/*
 * Checks how the controller takes a player to a table: the seat requests it sends, how it reads
 * the answers, and how it leaves again. An answer passes through filterPersistConnectJSON, which
 * stores the table, opens the socket, sends the join message and returns the text the script is to
 * see. Some tests call that step directly and others reach it through an HTTP answer. The
 * connection and table settings stay in the shared controller, so tests that join several tables
 * disconnect between cases.
 */
#include "net/PokerServicesFixture.h"

namespace servicestest {
namespace {

class PokerServicesSeatingTest : public PokerServicesFixture {
protected:
    void SetUp() override {
        // The base must run first because it switches the store to the test's own file; the
        // credentials would otherwise go into the previous one.
        PokerServicesFixture::SetUp();
        store()->setStringForKey("pref.player_id", "9");
        store()->setStringForKey("pref.persist_auth_token", "tok");
    }
};

TEST_F(PokerServicesSeatingTest, SeatAnswersConnectAsTheirMembersSay) {
    struct Case {
        std::string answer;
        std::string table;
        std::string seat;
        std::string connect;  // empty: no connection attempted
        bool joined;
    };
    // The mobile members win over the plain ones: port "80" with mobile_port "443" connects to
    // 443. The string "0" falls back to port 80, whereas the number 0 is taken as it is and gives
    // "h:0". An empty mobile_host falls back to host. For security, mobile_secure 0 beats secure
    // 1, and TLS is used when neither is present. Without a table_id the table reads "0", and the
    // socket still connects but no join follows.
    const Case cases[] = {
        {R"({"result":"success","table_id":42,"seat":"3","host":"h","port":80})", "42", "3", "h:80:tls", true},
        {R"({"result":"success","table_id":"43","seat":1,"host":"h","port":"80","mobile_port":"443"})", "43", "1",
         "h:443:tls", true},
        {R"({"result":"success","table_id":44,"host":"h","port":"80","mobile_port":"0"})", "44", "0", "h:80:tls", true},
        {R"({"result":"success","table_id":45,"host":"h","port":80,"mobile_port":0})", "45", "0", "h:0:tls", true},
        {R"({"result":"success","table_id":46,"host":"h","mobile_host":"","port":1})", "46", "0", "h:1:tls", true},
        {R"({"result":"success","table_id":47,"host":"h","mobile_host":"m","port":1})", "47", "0", "m:1:tls", true},
        {R"({"result":"success","table_id":48,"host":"h","port":1,"mobile_secure":0,"secure":1})", "48", "0", "h:1:tcp",
         true},
        {R"({"result":"success","table_id":49,"host":"h","port":1,"secure":false})", "49", "0", "h:1:tcp", true},
        {R"({"result":"success","host":"h","port":1})", "0", "0", "h:1:tls", false},
    };
    for (const Case& c : cases) {
        socket_.connects.clear();
        socket_.sent.clear();
        alerts_.clear();
        const std::string text = services()->filterPersistConnectJSON(c.answer);
        EXPECT_EQ(services()->getTableID(), c.table) << c.answer;
        EXPECT_EQ(stored("pref.last_table_id"), c.table);
        EXPECT_EQ(services()->getSeatID(), c.seat);
        EXPECT_EQ(socket_.connects, std::vector<std::string>{c.connect}) << c.answer;
        // The stored port and the controller's own must agree after each answer, whichever member
        // the port came from.
        EXPECT_EQ(store()->getIntegerForKey("state.current_gameport"), static_cast<int>(services()->getGamePort()));
        if (c.joined) {
            EXPECT_EQ(text, c.answer);
            ASSERT_EQ(socket_.sent.size(), 1u);
            EXPECT_NE(socket_.sentTexts()[0].find("table_id: " + c.table), std::string::npos);
            EXPECT_TRUE(alerts_.empty());
        } else {
            // When the join is refused the service's success text is replaced, so the script sees
            // an error and not a seat it does not have.
            EXPECT_EQ(text, PokerServices::errorResponseJson(-1, -1));
            ASSERT_EQ(alerts_.size(), 1u);
            EXPECT_EQ(alerts_[0].titleKey, "err_gen_pokerserver_title");
            EXPECT_EQ(alerts_[0].textKey, "err_gen_pokerserver_text");
        }
        // Clears the table and the connection so that the next case starts from none.
        services()->explicitDisconnectPokerClient();
    }
}

TEST_F(PokerServicesSeatingTest, AnswersThatAreNotSeatsAreHandedOnUnchanged) {
    struct Case {
        std::string answer;
        std::string logLine;
        bool alert;
    };
    // A missing result is read as "err", the same word the controller's own error text produces.
    // Valid JSON that is not a success is just logged; text that is not JSON also raises an alert.
    const Case cases[] = {
        {PokerServices::errorResponseJson(0, 503), "Persist has bad JSON result: err", false},
        {R"({"result":"full"})", "Persist has bad JSON result: full", false},
        {R"({"table_id":1})", "Persist has bad JSON result: err", false},
        {"<html>", "Persist returned a non-JSON response to request", true},
    };
    for (const Case& c : cases) {
        alerts_.clear();
        nettest::LogCapture log;
        EXPECT_EQ(services()->filterPersistConnectJSON(c.answer), c.answer);
        EXPECT_NE(log.text().find(c.logLine), std::string::npos) << log.text();
        EXPECT_TRUE(socket_.connects.empty());
        EXPECT_EQ(alerts_.size(), c.alert ? 1u : 0u);
        if (c.alert) {
            EXPECT_EQ(alerts_[0].titleKey, "err_gen_http_title");
        }
    }
}

TEST_F(PokerServicesSeatingTest, SeatRequestsSendTheirParameters) {
    struct Case {
        // The requests take different arguments, so each is wrapped in a function that needs just
        // the callback.
        std::function<void(MFInvocation*)> request;
        const char* path;
        MFParameterMap params;
    };
    // The first table id is the largest unsigned 64-bit value and must not turn negative or lose
    // digits. Play-now criteria are decoded before being merged, so 5%2F10 becomes 5/10, and their
    // uid=1 gives way to the signed-in player's 9.
    const Case cases[] = {
        {[](MFInvocation* i) { services()->requestSeatAtTable(18446744073709551615ULL, i); },
         "/api/request_seat/",
         {{"uid", "9"}, {"token", "tok"}, {"table", "18446744073709551615"}, {"client_app_id", "2"}}},
        {[](MFInvocation* i) { services()->requestPlayNow("stakes=5%2F10&uid=1", i); },
         "/api/play_now/",
         {{"stakes", "5/10"}, {"uid", "9"}, {"token", "tok"}, {"client_app_id", "2"}}},
        {[](MFInvocation* i) { services()->requestPlayNow("", i); },
         "/api/play_now/",
         {{"uid", "9"}, {"token", "tok"}, {"client_app_id", "2"}}},
        {[](MFInvocation* i) { services()->requestAutoSeat("holdem_1", "500", "chips", i); },
         "/api/auto_seat/",
         {{"uid", "9"},
          {"token", "tok"},
          {"game_key", "holdem_1"},
          {"chips", "500"},
          {"currency", "chips"},
          {"client_app_id", "2"}}},
        {[](MFInvocation* i) { services()->requestRegisterSNGConfig("cfg 7", i); },
         "/api/sit_n_go_config_register/",
         {{"uid", "9"}, {"token", "tok"}, {"sng_config", "cfg 7"}, {"client_app_id", "2"}}},
    };
    for (const Case& c : cases) {
        const int handler = ScriptCommands::makeCallback("seat");
        c.request(scriptInvocation(handler));
        EXPECT_EQ(http_.last().url, services()->getBaseRequestURL(c.path));
        // The raw text is compared first, for its encoding and order, and then the parsed map,
        // which shows the values survive a round trip.
        EXPECT_EQ(http_.last().params, toQueryString(c.params));
        EXPECT_EQ(paramsOf(http_.last()), c.params) << c.path;
        // Every seat answer goes through the connection step before the script sees it.
        answer(0, 200, R"({"result":"success","host":"h","port":1})");
        // The answer above has no table_id, so the join fails. Receiving the error text in place
        // of the answer proves that the connection step ran before the callback.
        EXPECT_EQ(ScriptCommands::callbackArguments("seat"),
                  std::vector<std::string>{PokerServices::errorResponseJson(-1, -1)});
    }
    // Index 1 is the first play-now request, as each request in the loop adds a single entry. The
    // criteria were given with %2F and go out as %2f, so they were decoded and encoded again, not
    // copied through.
    EXPECT_NE(http_.requests()[1].params.find("stakes=5%2f10"), std::string::npos);
}

// Bad criteria cost the player the filter and nothing more: the request still goes out with the
// standard parameters.
TEST_F(PokerServicesSeatingTest, PlayNowCriteriaThatDoNotParseAreLeftOut) {
    nettest::LogCapture log;
    services()->requestPlayNow("junk", nullptr);
    EXPECT_NE(log.text().find("play_now fromQueryString failed on: junk"), std::string::npos);
    EXPECT_EQ(paramsOf(http_.last()), (MFParameterMap{{"uid", "9"}, {"token", "tok"}, {"client_app_id", "2"}}));
}

TEST_F(PokerServicesSeatingTest, ExplicitDisconnectClearsTheTable) {
    services()->filterPersistConnectJSON(R"({"result":"success","table_id":42,"host":"h","port":80,"secure":0})");
    EXPECT_EQ(store()->getIntegerForKey("state.current_gameport"), 80);
    services()->explicitDisconnectPokerClient();
    EXPECT_EQ(stored("pref.last_table_id"), "");
    EXPECT_EQ(stored("state.current_gameserver"), "");
    // The defaults here, -1 and then true, are the opposite of what is expected, so a key that was
    // simply missing would fail the check. The zero and the false must really have been stored.
    EXPECT_EQ(store()->getIntegerForKey("state.current_gameport", -1), 0);
    EXPECT_FALSE(store()->getBoolForKey("state.current_gamessl", true));
    EXPECT_EQ(services()->getTableID(), "");
    EXPECT_EQ(socket_.disconnects, 1);
}

TEST_F(PokerServicesSeatingTest, JoiningNeedsAPlayerAndATable) {
    // An empty player, table 0, a player that is not a number, and a table with a trailing letter.
    // "4x" must be refused and not read as 4.
    const std::pair<const char*, const char*> cases[] = {{"", "42"}, {"9", "0"}, {"x", "42"}, {"9", "4x"}};
    for (const auto& [player, table] : cases) {
        EXPECT_FALSE(services()->connectToTable(player, table, true, "h", 1, false)) << player << "/" << table;
    }
    // The same host, port and flag with good ids succeed, so the refusals above come from the ids
    // alone.
    EXPECT_TRUE(services()->connectToTable("9", "42", true, "h", 1, false));
}

}  // namespace
}  // namespace servicestest
