/*
 * Follows a player's session from the sign-in request to logout. A request sends stored
 * credentials; its answer either stores new ones, picks a scene and tells the scripts, or shows an
 * alert and wipes the session. Event-log records go out through the same HTTP recorder as the
 * sign-in requests, so tests separate them by address or clear the recorder first. The order of
 * the steps matters and is checked through the lists of notifications and through the uid each
 * record carries.
 */
#include "mflib/AlertResponse.h"
#include "net/PokerServicesFixture.h"

namespace servicestest {
namespace {

// Tests compare the complete list of posted entries, so adding a name here can lengthen the lists
// they expect. The order of the names has no effect; entries appear in posting order.
const std::vector<std::string> kNavigation = {
    "notification.navigatescene.lobby",
    "notification.navigatescene.coldreconnect",
    "notification.navigatescene.landing.needsLogin",
    "nativeclient.command.login",
    "nativeclient.command.logout",
    "notification.sys.native_client_command",
    "notification.guest.autologin",
    "notification.facebook.autologin",
    "notification.googleplus.autologin",
    "notification.yahoo.autologin",
};

class PokerServicesSessionTest : public PokerServicesFixture {
protected:
    void signInAsGuest(const std::string& answerText, int status = 200) {
        services()->requestGuestSession(nullptr);
        answer(0, status, answerText);
    }
    // Fills in credentials for guest, Facebook, Google and Yahoo at once, so a test can see which
    // of them a request uses and which a logout removes.
    void storeCredentials() {
        for (const auto& [key, value] :
             std::vector<std::pair<const char*, const char*>>{{"pref.player_id", "77"},
                                                              {"pref.persist_auth_token", "tok"},
                                                              {"pref.fb_firstname", "Ann"},
                                                              {"pref.fb_userid", "fbu"},
                                                              {"pref.fb_auth_token", "fbt"},
                                                              {"pref.gp_userid", "gpu"},
                                                              {"pref.gp_auth_token", "gpt"},
                                                              {"pref.yahoo_userid", "yu"},
                                                              {"pref.yahoo_displayName", "Yan"},
                                                              {"pref.yahoo_auth_token", "yt"}}) {
            store()->setStringForKey(key, value);
        }
    }
    PostedNotifications posted_{kNavigation};
};

TEST_F(PokerServicesSessionTest, SignInRequestsCarryTheirCredentialsAndTheStandardParameters) {
    storeCredentials();
    // These two are set once, outside storeCredentials(). The Yahoo case runs last and still
    // expects them, so they have to survive the failed sign-ins before it.
    store()->setStringForKey("pref.yahoo_AvatarUrl", "http://a/b.png");
    store()->setStringForKey("pref.yahoo_PlayLinkInstall", "true");
    struct Case {
        void (PokerServices::*request)(MFInvocation*);
        const char* path;
        MFParameterMap own;
    };
    // Lists just what each kind of sign-in adds to the standard parameters; the guest session adds
    // nothing.
    const Case cases[] = {
        {&PokerServices::requestGuestSession, "/api/guest_session/", {}},
        {&PokerServices::requestFacebookSession,
         "/api/check_mobile_session/",
         {{"fb_id", "fbu"}, {"fb_token", "fbt"}, {"token", "tok"}}},
        {&PokerServices::requestGooglePlusSession,
         "/api/google_session/",
         {{"gplus_id", "gpu"}, {"gplus_code", "gpt"}}},
        {&PokerServices::requestYahooSession,
         "/api/yahoo_session/",
         {{"yh_id", "yu"},
          {"gamerName", "Yan"},
          {"userAvatar", "http://a/b.png"},
          {"play_link", "true"},
          {"yh_token", "yt"}}},
    };
    for (const Case& c : cases) {
        (services()->*c.request)(nullptr);
        // Taking the commands also empties the queue, so each request is shown to announce itself
        // exactly once.
        EXPECT_EQ(scripts_.take(), std::vector<std::string>{"{\"message\":\"AUTHENTICATION_START\"}"}) << c.path;
        MFParameterMap expected = c.own;
        // The controller fills in the standard part itself, so this checks that those parameters
        // are sent and not what their values are. It runs after the request so that both see the
        // same stored state.
        services()->addStandardAuthParams(expected);
        EXPECT_EQ(paramsOf(http_.last()), expected) << c.path;
        EXPECT_EQ(http_.last().url, services()->getBaseRequestURL(c.path));
        EXPECT_FALSE(http_.last().useGet);
        RecordedHttpRequests::complete(http_.last().requestID, -3, 0, "");  // let the client go
        // The failed answer just given logs the player out and clears the credentials the next
        // case needs.
        storeCredentials();
    }
}

// The request sends the stored value as it finds it and stores "false" when there is none. So the
// first sign-in sends "" and the second sends "false".
TEST_F(PokerServicesSessionTest, FirstYahooSignInSendsAnEmptyPlayLinkAndStoresFalse) {
    services()->requestYahooSession(nullptr);
    EXPECT_EQ(paramsOf(http_.last()).at("play_link"), "");
    EXPECT_EQ(stored("pref.yahoo_PlayLinkInstall"), "false");
    services()->requestYahooSession(nullptr);
    EXPECT_EQ(paramsOf(http_.last()).at("play_link"), "false");
}

TEST_F(PokerServicesSessionTest, SuccessfulSignInStoresTheCredentialsAndGoesToTheLobby) {
    const std::string answerText = "{\"result\":\"success\",\"profile\":{\"uid\":123,\"auth_token\":\"t\"}}";
    signInAsGuest(answerText);
    EXPECT_EQ(stored("pref.player_id"), "123");
    EXPECT_EQ(stored("pref.persist_auth_token"), "t");
    // The profile has no name and none was stored, so "0" is filled in.
    EXPECT_EQ(stored("pref.fb_firstname"), "0");
    // With no logging members in the profile, the address falls back to the deployment's own.
    EXPECT_EQ(stored("state.clog_url"), DeploymentSettings::sharedManager()->eventLogUrl());
    // The scene change comes before the login command, and the comparison keeps that order.
    EXPECT_EQ(posted_.posted,
              (std::vector<std::string>{"notification.navigatescene.lobby", "nativeclient.command.login"}));
    const auto commands = scripts_.take();
    // The first command is the AUTHENTICATION_START of the request; the second carries the whole
    // answer, with its members sorted by name.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1],
              "{\"message\":\"AUTHENTICATION_COMPLETE\", \"data\":"
              "{\"profile\":{\"auth_token\":\"t\",\"uid\":123},\"result\":\"success\"}}");
    const auto records = eventRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().at("action"), "session_request_complete");
    EXPECT_EQ(records.back().at("result"), "success");
    // The record already has the new uid, so the player id must be stored before the event is
    // sent.
    EXPECT_EQ(records.back().at("uid"), "123");
}

// The uid is the largest unsigned 64-bit value and must be stored digit for digit. Port 443 turns
// the log address into https with no port written, whereas other ports are written out after the
// host.
TEST_F(PokerServicesSessionTest, ProfileValuesAreKeptOrReadAsGiven) {
    store()->setStringForKey("pref.fb_firstname", "Ann");
    signInAsGuest(
        "{\"result\":\"success\",\"profile\":{\"uid\":18446744073709551615,\"auth_token\":\"t\","
        "\"player_username\":\"bob\",\"logging_host\":\"logs.test\",\"logging_path\":\"clog\","
        "\"logging_port\":443}}");
    EXPECT_EQ(stored("pref.player_id"), "18446744073709551615");
    EXPECT_EQ(stored("pref.fb_firstname"), "Ann");  // only filled in when empty
    EXPECT_EQ(stored("state.clog_url"), "https://logs.test/clog/");

    store()->setStringForKey("pref.fb_firstname", "");
    // A success with no profile still counts as a sign-in: the missing uid is stored as "0" and
    // the missing token as an empty string.
    signInAsGuest("{\"result\":\"success\"}");  // no profile at all
    EXPECT_EQ(stored("pref.player_id"), "0");
    EXPECT_EQ(stored("pref.persist_auth_token"), "");
}

TEST_F(PokerServicesSessionTest, FailedSignInsShowTheirAlertAndLogOut) {
    struct Case {
        int status;
        std::string body;
        const char* titleKey;
        const char* textKey;
        std::vector<std::string> buttons;
        bool toScripts;
    };
    // The upgrade alert is the one with two buttons. An unknown result, text that is not JSON and
    // an HTTP error share the general login alert. The two HTTP errors differ in one point: 503 is
    // also reported to the scripts and 404 is not.
    const Case cases[] = {
        {200,
         "{\"result\":\"upgrade_required\"}",
         "err_upgrade_required_title",
         "err_upgrade_required_text",
         {"No", "Update"},
         false},
        {200, "{\"result\":\"player_blocked\"}", "err_userblocked_title", "err_userblocked_text", {"OK"}, false},
        {200, "{\"result\":\"nope\"}", "err_persist_login_title", "err_persist_login_text", {"OK"}, false},
        {200, "not json", "err_persist_login_title", "err_persist_login_text", {"OK"}, false},
        {404, "", "err_persist_login_title", "err_persist_login_text", {"OK"}, false},
        {503, "", "err_persist_login_title", "err_persist_login_text", {"OK"}, true},
    };
    for (const Case& c : cases) {
        // Each failure wipes the session, so the credentials are stored again to make the clearing
        // visible in every case.
        storeCredentials();
        alerts_.clear();
        posted_.posted.clear();
        const int handler = ScriptCommands::makeCallback("session");
        services()->requestGuestSession(scriptInvocation(handler));
        // Discards the start command, so that commands[0] below is the first one caused by the
        // answer.
        scripts_.take();
        answer(0, c.status, c.body);
        ASSERT_EQ(alerts_.size(), 1u) << c.body;
        EXPECT_EQ(alerts_[0].titleKey, c.titleKey);
        EXPECT_EQ(alerts_[0].textKey, c.textKey);
        EXPECT_EQ(alerts_[0].buttonKeys, c.buttons);
        // A callback is passed exactly when there is a choice to make; a lone OK button has none.
        EXPECT_EQ(alerts_[0].onDismiss.get() != nullptr, c.buttons.size() == 2);
        EXPECT_EQ(stored("pref.persist_auth_token"), "");
        EXPECT_EQ(stored("pref.player_id"), "");
        // Just the last entry is checked, because the logout posts its own notifications before
        // the scene changes.
        EXPECT_EQ(posted_.posted.back(), "notification.navigatescene.landing.needsLogin");
        const auto commands = scripts_.take();
        EXPECT_EQ(!commands.empty() && commands[0].find("AUTHENTICATION_COMPLETE") != std::string::npos, c.toScripts);
        // With status 200 the caller's callback gets the body as it came, even "not json".
        // Otherwise the controller makes the text, such as errorResponseJson(0, 404), since the
        // body is empty.
        const std::string expectedText = c.status == 200 ? c.body : PokerServices::errorResponseJson(0, c.status);
        EXPECT_EQ(ScriptCommands::callbackArguments("session"), std::vector<std::string>{expectedText});
    }
}

TEST_F(PokerServicesSessionTest, TheUpgradeAlertsSecondButtonOpensTheStorePage) {
    // Button 0 is "No" and must do nothing; button 1 is "Update".
    for (int button : {0, 1}) {
        alerts_.clear();
        services()->requestGuestSession(nullptr);
        answer(0, 200, "{\"result\":\"upgrade_required\"}");
        ASSERT_EQ(alerts_.size(), 1u);
        ASSERT_NE(alerts_[0].onDismiss.get(), nullptr);
        // Created after the sign-in has failed, because a logout posts under this same name.
        // Listening from here on records what the button causes and nothing earlier.
        PostedNotifications commands({"notification.sys.native_client_command"});
        // Stands in for the player's tap: the kept callback is run with the alert's answer as its
        // argument.
        alerts_[0].onDismiss->performSelector(AlertResponse::create(button, 0));
        EXPECT_EQ(commands.posted, button == 1 ? std::vector<std::string>{"notification.sys.native_client_command "
                                                                          "nativeclient.command.open_app_store_page"}
                                               : std::vector<std::string>{})
            << "button " << button;
    }
}

// One unfinished game in the profile is enough to skip the lobby. The controller connects with the
// game's own members, where secure 0 means plain TCP, and joins with the uid and token from the
// same answer, so those must be stored before it connects.
TEST_F(PokerServicesSessionTest, UnfinishedGameRejoinsTheTable) {
    nettest::LogCapture log;
    signInAsGuest(
        "{\"result\":\"success\",\"profile\":{\"uid\":123,\"auth_token\":\"t\",\"player_active_games\":"
        "[{\"table_id\":42,\"seat\":\"3\",\"host\":\"game.test\",\"port\":9000,\"secure\":0}]}}");
    EXPECT_EQ(posted_.posted,
              (std::vector<std::string>{"notification.navigatescene.coldreconnect", "nativeclient.command.login"}));
    EXPECT_EQ(socket_.connects, std::vector<std::string>{"game.test:9000:tcp"});
    ASSERT_FALSE(socket_.sent.empty());
    const std::string joined = socket_.sentTexts()[0];
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(joined.rfind("pb_cs_connect ", 0), 0u) << joined;
    EXPECT_NE(joined.find("player_id: 123"), std::string::npos) << joined;
    EXPECT_NE(joined.find("table_id: 42"), std::string::npos) << joined;
    EXPECT_NE(joined.find("auth_token: \"t\""), std::string::npos) << joined;
    EXPECT_EQ(stored("pref.last_table_id"), "42");
    EXPECT_EQ(services()->getSeatID(), "3");
}

TEST_F(PokerServicesSessionTest, NoUnfinishedGameGoesToTheLobby) {
    // An empty list, a list holding null and an object in place of a list all mean there is no
    // game to return to.
    for (const char* games : {"[]", "[null]", "{}"}) {
        posted_.posted.clear();
        signInAsGuest(std::string("{\"result\":\"success\",\"profile\":{\"uid\":1,\"auth_token\":\"t\","
                                  "\"player_active_games\":") +
                      games + "}}");
        // The lobby entry is read from the front because the login command is posted after it.
        EXPECT_EQ(posted_.posted.front(), "notification.navigatescene.lobby") << games;
        EXPECT_TRUE(socket_.connects.empty());
    }
}

TEST_F(PokerServicesSessionTest, LogoutForgetsEveryCredentialAfterLoggingTheEvent) {
    storeCredentials();
    services()->logout();
    for (const char* key :
         {"pref.fb_firstname", "pref.player_id", "pref.persist_auth_token", "pref.fb_userid", "pref.fb_auth_token",
          "pref.gp_userid", "pref.gp_auth_token", "pref.yahoo_userid", "pref.yahoo_auth_token"}) {
        EXPECT_EQ(stored(key), "") << key;
    }
    // The display name is not a credential and stays behind after the logout.
    EXPECT_EQ(stored("pref.yahoo_displayName"), "Yan");
    EXPECT_EQ(posted_.posted, (std::vector<std::string>{
                                  "nativeclient.command.logout",
                                  "notification.sys.native_client_command nativeclient.command.logout_facebook"}));
    const auto records = eventRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].at("action"), "logout");
    // Credentials of all the providers are stored at once, and the record names Yahoo, which
    // therefore takes precedence.
    EXPECT_EQ(records[0].at("sn_type"), "Yahoo");
    // The uid is still present in the record, which shows that the event is written before the
    // credentials are cleared.
    EXPECT_EQ(records[0].at("uid"), "77");
}

TEST_F(PokerServicesSessionTest, AutoLoginFollowsTheStoredSession) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> credentials;
        const char* posted;
        const char* snType;
    };
    // A guest session needs both the player id and the token, and a Facebook token on top makes it
    // a Facebook one. A token without an id leads to the landing scene but is still logged, as
    // "Unknown". With nothing stored there is no record at all, which the null type stands for.
    const Case cases[] = {
        {{}, "notification.navigatescene.landing.needsLogin", nullptr},
        {{{"pref.player_id", "5"}, {"pref.persist_auth_token", "t"}}, "notification.guest.autologin", "Guest"},
        {{{"pref.player_id", "5"}, {"pref.persist_auth_token", "t"}, {"pref.fb_auth_token", "f"}},
         "notification.facebook.autologin",
         "Facebook"},
        {{{"pref.persist_auth_token", "t"}}, "notification.navigatescene.landing.needsLogin", "Unknown"},
    };
    for (const Case& c : cases) {
        // The cases share one store, so the keys of the previous case are emptied before the new
        // ones are set.
        for (const char* key : {"pref.player_id", "pref.persist_auth_token", "pref.fb_auth_token"}) {
            store()->setStringForKey(key, "");
        }
        for (const auto& [key, value] : c.credentials) store()->setStringForKey(key, value);
        posted_.posted.clear();
        // Cleared so that the single record expected below can come from this case alone.
        http_.clear();
        // Auto-login is started by its notification and not by a method call, so this also shows
        // that the controller is listening for it.
        MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.command.autologin");
        EXPECT_EQ(posted_.posted, std::vector<std::string>{c.posted});
        const auto records = eventRecords();
        if (c.snType) {
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].at("action"), "autologin");
            EXPECT_EQ(records[0].at("sn_type"), c.snType);
        } else {
            EXPECT_TRUE(records.empty());
        }
    }
}

TEST_F(PokerServicesSessionTest, PersistSessionOfAnUnknownTypeSendsOnlyTheEventLine) {
    nettest::LogCapture log;
    services()->requestPersistSession(nullptr);
    EXPECT_NE(log.text().find("unknown login type"), std::string::npos);
    // The single request is the event record. With no usable session there is nothing to sign in
    // with, so no sign-in request follows it.
    ASSERT_EQ(http_.requests().size(), 1u);
    EXPECT_EQ(paramsOf(http_.last()).at("action"), "session_request");

    // A player id and a token with no provider's credentials are taken for a guest session, so the
    // same call now reaches the guest address.
    store()->setStringForKey("pref.player_id", "5");
    store()->setStringForKey("pref.persist_auth_token", "t");
    services()->requestPersistSession(nullptr);
    EXPECT_EQ(http_.last().url, services()->getBaseRequestURL("/api/guest_session/"));
}

class SignInResultLineTest : public PokerServicesFixture {};

// The service's result text goes into the event line encoded: it cannot add or change a pair.
TEST_F(SignInResultLineTest, AResultWithQuerySyntaxStaysOneValue) {
    services()->requestGuestSession(nullptr);
    // Sent without encoding, this result would add a uid of 9, replace the log name and turn %41
    // into "A".
    answer(0, 200, "{\"result\":\"odd&uid=9&log=x%41\"}");
    bool found = false;
    for (const auto& record : eventRecords()) {
        // The presence of the key is tested first because at() throws on a missing one.
        if (record.count("action") && record.at("action") == "session_request_complete") {
            found = true;
            EXPECT_EQ(record.at("result"), "odd&uid=9&log=x%41");
            EXPECT_EQ(record.at("log"), "login_flow");
            // The sign-in failed before any player id was stored, so the uid is empty, and it is
            // certainly not the 9 from the result text.
            EXPECT_EQ(record.at("uid"), "");
        }
    }
    // Without the flag, a record that was never sent would let the test pass with nothing checked.
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace servicestest
