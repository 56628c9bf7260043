// Web-service answers that are JSON of the wrong kinds, out of range or nested past the
// parser's limit: each takes the flow's own failure path (or its defaults), and the stored
// session they leave behind signs in again without harm.
#include "net/PokerServicesFixture.h"

namespace servicestest {
namespace {

// The brackets balance, so nothing but depth is wrong with the text: 1000 arrays inside the outer
// object make 1001 levels.
std::string nestedTooDeep() {
    return "{\"result\":\"success\",\"profile\":" + std::string(1000, '[') + std::string(1000, ']') + "}";
}

// Runs one bad answer through two sign-ins, keeping the results of the first apart from those of
// the second, so a test can check both the immediate outcome and what the stored session leads to.
class PokerServicesHostileAnswersTest : public PokerServicesFixture {
protected:
    // Signs in, then signs in again with what the first one stored, as the next start does.
    void signInTwice(const std::string& answerText) {
        for (int start = 0; start < 2; ++start) {
            // Both lists are emptied for each round, so after the loop posted_ and socket_
            // describe the second start, and the first survives only in the copies made below.
            posted_.posted.clear();
            socket_.connects.clear();
            if (start == 0) {
                services()->requestGuestSession(nullptr);
            } else {
                services()->requestPersistSession(nullptr);
            }
            // The newest request is the one answered. If the first round wiped the credentials,
            // the persist request sends no more than its event line, and that line then gets the
            // answer.
            answer(0, 200, answerText);
            if (start == 0) {
                firstStart_ = posted_.posted;
                firstConnects_ = socket_.connects;
            }
        }
    }

    // Just the scene changes are listened to, without the login and logout notifications, so a
    // start that goes to one scene gives a list of exactly one entry.
    PostedNotifications posted_{{"notification.navigatescene.lobby", "notification.navigatescene.coldreconnect",
                                 "notification.navigatescene.landing.needsLogin"}};
    std::vector<std::string> firstStart_;
    std::vector<std::string> firstConnects_;
};

TEST_F(PokerServicesHostileAnswersTest, SignInProfilesOfTheWrongKindsStillSignIn) {
    // Left open on purpose: each case appends its odd members and the closing braces. The uid and
    // token are good, so sign-in itself has what it needs.
    const std::string profile = "{\"result\":\"success\",\"profile\":{\"uid\":5,\"auth_token\":\"t\",";
    struct Case {
        std::string answer;
        const char* scene;
        std::vector<std::string> connects;
        const char* collector;  // empty: not checked
    };
    // The two ports are the largest unsigned and the smallest signed 64-bit values; neither fits a
    // port and both end as 0 in the log address. A game entry of 5 or "table" is not an object and
    // counts as no game, so the lobby follows. In the last case 1e300 is beyond any integer type
    // but is not zero, so the connection uses TLS.
    const Case cases[] = {
        {profile + "\"logging_host\":\"logs.test\",\"logging_path\":\"clog\",\"logging_port\":18446744073709551615}}",
         "notification.navigatescene.lobby",
         {},
         "http://logs.test:0/clog/"},
        {profile + "\"logging_host\":\"logs.test\",\"logging_path\":\"clog\",\"logging_port\":-9223372036854775808}}",
         "notification.navigatescene.lobby",
         {},
         "http://logs.test:0/clog/"},
        {profile + "\"player_active_games\":[5]}}", "notification.navigatescene.lobby", {}, ""},
        {profile + "\"player_active_games\":[\"table\"]}}", "notification.navigatescene.lobby", {}, ""},
        {profile + "\"player_active_games\":[{\"table_id\":42,\"host\":\"g\",\"port\":1,\"mobile_secure\":1e300}]}}",
         "notification.navigatescene.coldreconnect",
         {"g:1:tls"},
         ""},
    };
    for (const Case& c : cases) {
        signInTwice(c.answer);
        EXPECT_EQ(firstStart_, std::vector<std::string>{c.scene}) << c.answer;
        EXPECT_EQ(posted_.posted, std::vector<std::string>{c.scene}) << "next start: " << c.answer;
        EXPECT_EQ(firstConnects_, c.connects) << c.answer;
        EXPECT_EQ(stored("pref.player_id"), "5");
        if (*c.collector) {
            EXPECT_EQ(stored("state.clog_url"), c.collector);
        }
        // The case with a game leaves a connection and table settings behind, which must not reach
        // the next case.
        services()->explicitDisconnectPokerClient();
    }
}

TEST_F(PokerServicesHostileAnswersTest, AnAnswerNestedPastTheParserLimitIsNotJson) {
    // Credentials are stored beforehand so that the empty token checked below shows a real
    // clearing.
    store()->setStringForKey("pref.player_id", "5");
    store()->setStringForKey("pref.persist_auth_token", "t");
    signInTwice(nestedTooDeep());
    EXPECT_EQ(firstStart_, std::vector<std::string>{"notification.navigatescene.landing.needsLogin"});
    ASSERT_FALSE(alerts_.empty());
    EXPECT_EQ(alerts_.back().titleKey, "err_persist_login_title");
    EXPECT_EQ(stored("pref.persist_auth_token"), "");

    nettest::LogCapture log;
    alerts_.clear();
    // The same text on the seating path: it is handed back unchanged, with the general HTTP alert
    // in place of the sign-in one.
    EXPECT_EQ(services()->filterPersistConnectJSON(nestedTooDeep()), nestedTooDeep());
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0].titleKey, "err_gen_http_title");
    EXPECT_NE(log.text().find("Persist returned a non-JSON response to request"), std::string::npos);
}

TEST_F(PokerServicesHostileAnswersTest, SeatAnswersWithSecureFlagsOutOfRangeConnectWithTls) {
    store()->setStringForKey("pref.player_id", "9");
    store()->setStringForKey("pref.persist_auth_token", "tok");
    // None of these fits a 32-bit integer, and two do not fit a 64-bit one either. What matters is
    // that they are not zero, so each must give "h:1:tls" and none may fall back to plain TCP.
    for (const char* secure : {"1e300", "99999999999", "-1e300", "18446744073709551615"}) {
        socket_.connects.clear();
        const int handler = ScriptCommands::makeCallback("seat");
        services()->requestSeatAtTable(42, scriptInvocation(handler));
        const std::string text = std::string(
                                     "{\"result\":\"success\",\"table_id\":42,\"host\":\"h\",\"port\":1,"
                                     "\"mobile_secure\":") +
                                 secure + "}";
        answer(0, 200, text);
        EXPECT_EQ(socket_.connects, std::vector<std::string>{"h:1:tls"}) << secure;
        // The join succeeded, so the script gets the service's text exactly as it was sent, odd
        // number included.
        EXPECT_EQ(ScriptCommands::callbackArguments("seat"), std::vector<std::string>{text});
        services()->explicitDisconnectPokerClient();
    }
}

}  // namespace
}  // namespace servicestest
