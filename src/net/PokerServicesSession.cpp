// Sign-in, auto-login and logout of the web-services controller.
#include "AuthServices.h"
#include "engine/platform/UserDefaults.h"
#include "mflib/JsonMembers.h"
#include "mflib/MFHttpClient.h"
#include "mflib/MFInvocation.h"
#include "mflib/MFLog.h"
#include "mflib/MFNotificationCenter.h"
#include "mflib/MFString.h"
#include "net/PokerServices.h"
#include "net/PokerServicesAnswers.h"
#include "net/PokerServicesCollaborators.h"
#include "net/PokerServicesScripts.h"

namespace {

// Signs the player in with the web service, picks up an earlier login and signs out again. The
// request methods read a provider's credentials from the user defaults and send them through
// requestSession under that provider's tag. An answer is judged in onPersistSessionAuthComplete:
// success stores the player's id and token and leads to a game or the lobby, while anything else
// shows an alert, logs out and leads to the landing scene. The stored "pref." values are the state
// these steps share, so sign-in must write them before later requests can use them, and logout
// empties the credentials.
constexpr const char* kLoginFlowCompleteLine = "log=login_flow&action=session_request_complete&result=";

engine::UserDefaults* store() {
    return engine::UserDefaults::getInstance();
}

// With no scripts installed the command is dropped, so sign-in works the same without them.
void tellScripts(const std::string& command) {
    if (PokerServicesScripts* scripts = PokerServicesScripts::installed()) scripts->sendCommand(command);
}

void tellScripts(const std::string& command, const Json::Value& value) {
    if (PokerServicesScripts* scripts = PokerServicesScripts::installed()) scripts->sendCommandWithJson(command, value);
}

// A missing key reads as the empty string, the same as a key that logout has emptied; callers
// cannot tell the two apart.
std::string stored(const char* key) {
    return store()->getStringForKey(key, "");
}

void post(const char* name) {
    MFNotificationCenter::sharedNotificationCenter()->postNotification(name);
}

// These commands share one notification name and travel as its object, unlike post(), where the
// command itself is the name observers listen for.
void postNativeClientCommand(const char* command) {
    MFNotificationCenter::sharedNotificationCenter()->postNotification("notification.sys.native_client_command",
                                                                       MFString::stringWithCString(command));
}

// Gives 0 when the profile is not an object or its uid is missing, negative or not a number: a uid
// of 42 gives 42, but the string "42" gives 0.
std::uint64_t uidOf(const Json::Value& profile) {
    const Json::Value& uid = profile.isObject() ? profile["uid"] : Json::Value::nullSingleton();
    return uid.isUInt64() ? uid.asUInt64() : 0;
}

}  // namespace

void PokerServices::requestSession(int tag, const char* path, MFParameterMap params, MFInvocation* invocation) {
    tellScripts("AUTHENTICATION_START");
    MFHttpClient* client = createClient(tag, invocation);
    if (!client) return;
    // The map was taken by value, so these additions stay within this request and never reach the
    // caller's map.
    addStandardAuthParams(params);
    client->requestURL(getBaseRequestURL(path), &params, false, false);
}

void PokerServices::requestGuestSession(MFInvocation* invocation) {
    requestSession(kTagGuestSession, "/api/guest_session/", {}, invocation);
}

// Besides the Facebook credentials this sends the token that setPlayerAuthInfo kept from the last
// successful sign-in; it is empty before the first one and after a logout.
void PokerServices::requestFacebookSession(MFInvocation* invocation) {
    requestSession(kTagFacebookSession, "/api/check_mobile_session/",
                   {{"fb_id", stored("pref.fb_userid")},
                    {"fb_token", stored("pref.fb_auth_token")},
                    {"token", stored("pref.persist_auth_token")}},
                   invocation);
}

void PokerServices::requestGooglePlusSession(MFInvocation* invocation) {
    requestSession(kTagGooglePlusSession, "/api/google_session/",
                   {{"gplus_id", stored("pref.gp_userid")}, {"gplus_code", stored("pref.gp_auth_token")}}, invocation);
}

void PokerServices::requestYahooSession(MFInvocation* invocation) {
    // Read before the store is changed below, because the request uses this copy: the first
    // sign-in sends "" and the next one sends "false".
    const std::string playLink = stored("pref.yahoo_PlayLinkInstall");
    // The first sign-in sends the empty value and marks the install as not from a play link.
    if (playLink.empty()) {
        store()->setStringForKey("pref.yahoo_PlayLinkInstall", "false");
        store()->flush();
    }
    requestSession(kTagYahooSession, "/api/yahoo_session/",
                   {{"yh_id", stored("pref.yahoo_userid")},
                    {"gamerName", stored("pref.yahoo_displayName")},
                    {"userAvatar", stored("pref.yahoo_AvatarUrl")},
                    {"play_link", playLink},
                    // Proves that the Yahoo user is the one signed in, not just someone naming the id.
                    {"yh_token", stored("pref.yahoo_auth_token")}},
                   invocation);
}

// Takes the Facebook route whatever the current login type is; requestPersistSession is the one
// that chooses by type.
void PokerServices::startPersistSession() {
    requestFacebookSession(nullptr);
}

void PokerServices::requestPersistSession(MFInvocation* invocation) {
    logSplunkStringDict("log=login_flow&action=session_request&sn_type=" + getSocialNetworkType());
    switch (authServices_->getLoginType()) {
        case AuthServices::kLoginGuest: requestGuestSession(invocation); break;
        case AuthServices::kLoginFacebook: requestFacebookSession(invocation); break;
        case AuthServices::kLoginGooglePlus: requestGooglePlusSession(invocation); break;
        case AuthServices::kLoginYahoo: requestYahooSession(invocation); break;
        // No request goes out for an unknown type, so the invocation is not passed on.
        default: MFLog(kLogError, __FILE__, __LINE__, "unknown login type"); break;
    }
}

// Both values are written before the single flush, and the player id is also mirrored to the Java
// side's defaults.
void PokerServices::setPlayerAuthInfo(const std::string& playerId, const std::string& authToken) {
    store()->setStringForKey("pref.persist_auth_token", authToken);
    store()->setStringForKey("pref.player_id", playerId);
    store()->flush();
    PokerServicesCollaborators::setJavaStringDefault("pref.player_id", playerId);
}

void PokerServices::onPersistSessionAuthComplete(MFHttpClient* client, int errorCode, int tag) {
    const std::string text = standardRequestHandler(client, errorCode, false);
    Json::Value answer;
    std::string result;
    // If the text does not parse or has no result, the result stays empty and is handled as a
    // failure with the general login alert.
    if (PokerServicesAnswers::parse(text, answer)) result = PokerServicesAnswers::text(answer, "result", "");
    if (result != "success") {
        // Of the failures, only server errors are reported to the scripts: a 503 is, a 200 with
        // "player_blocked" is not.
        if (client->getStatusCode() >= 500) {
            tellScripts("AUTHENTICATION_COMPLETE", answer);
        }
        doPersistAuthFailureMessaging(result);
        return;
    }
    finishSuccessfulSignIn(answer, tag);
}

void PokerServices::finishSuccessfulSignIn(const Json::Value& answer, int tag) {
    const Json::Value& profile = JsonMembers::member(answer, "profile");
    setPlayerAuthInfo(fromInt(uidOf(profile)), PokerServicesAnswers::text(profile, "auth_token", ""));
    // After a Facebook sign-in the first name is the Facebook side's to set.
    if (tag != kTagFacebookSession && stored("pref.fb_firstname").empty()) {
        const Json::Value username = profile.isObject() ? profile.get("player_username", 0) : Json::Value(0);
        store()->setStringForKey("pref.fb_firstname", jsonValueToString(username));
        store()->flush();
    }
    setupLoggingHost(profile);
    // Without this member the avatar base URL stays as it was.
    if (!JsonMembers::member(profile, "mobile_asset_url").isNull()) {
        PokerServicesCollaborators::updateAvatarBaseURL(PokerServicesAnswers::text(profile, "mobile_asset_url", ""));
    }
    const Json::Value& active = JsonMembers::member(profile, "player_active_games");
    // Only the first active game counts. A missing or empty list gives null, which leads to the
    // lobby without the warning below.
    const Json::Value& firstGame = active.isArray() && active.size() > 0 ? active[0] : Json::Value::nullSingleton();
    // Only a game described by an object can be rejoined; anything else leads to the lobby.
    if (!firstGame.isNull() && !firstGame.isObject()) {
        MFLog(kLogWarning, __FILE__, __LINE__, "Ignoring an unfinished game that is not an object");
    }
    tellScripts("AUTHENTICATION_COMPLETE", answer);
    if (firstGame.isObject()) {
        // The answer is const, so the result is added to a copy. It is needed there because the
        // answer's own "result" sits outside the game object.
        Json::Value game = firstGame;
        game["result"] = "success";
        const std::string gameText = PokerServicesAnswers::compact(game);
        post("notification.navigatescene.coldreconnect");
        filterPersistConnectJSON(gameText);
    } else {
        post("notification.navigatescene.lobby");
    }
    logSplunkStringDict(std::string(kLoginFlowCompleteLine) + "success");
    post("nativeclient.command.login");
}

// Any result other than the two named ones, the empty one included, gets the general alert. All of
// them end in a logout.
void PokerServices::doPersistAuthFailureMessaging(const std::string& result) {
    // The result is the web service's text: encoded, so it cannot add or change pairs of the line.
    logSplunkStringDict(kLoginFlowCompleteLine + urlEncode(result));
    if (result == "upgrade_required") {
        showAlert("err_upgrade_required_title", "err_upgrade_required_text", {"No", "Update"},
                  MFInvocation::createInvocation(this, callfuncO_selector(PokerServices::onUpgradeDialogComplete),
                                                 nullptr));
    } else if (result == "player_blocked") {
        showAlert("err_userblocked_title", "err_userblocked_text", {"OK"});
    } else {
        showAlert("err_persist_login_title", "err_persist_login_text", {"OK"});
    }
    // Empties the stored credentials before the landing scene is asked for, so the player has to
    // sign in anew.
    logout();
    post("notification.navigatescene.landing.needsLogin");
}

void PokerServices::onUpgradeDialogComplete(engine::Ref* response) {
    // Index 1 is "Update" in the {"No", "Update"} list given to showAlert; reordering that list
    // would change what this test means.
    if (PokerServicesCollaborators::alertButtonIndex(response) == 1) {
        postNativeClientCommand("nativeclient.command.open_app_store_page");
    }
}

void PokerServices::handleAutoLogin(MFNotification*) {
    if (isLoggedIn()) {
        autoLogin();
    } else {
        post("notification.navigatescene.landing.needsLogin");
    }
}

// Sends no request itself: it posts the provider's notification and leaves the sign-in to whoever
// observes it.
void PokerServices::autoLogin() {
    // An unknown login type keeps this value and so ends at the landing scene.
    const char* notification = "notification.navigatescene.landing.needsLogin";
    switch (authServices_->getLoginType()) {
        case AuthServices::kLoginGuest: notification = "notification.guest.autologin"; break;
        case AuthServices::kLoginFacebook: notification = "notification.facebook.autologin"; break;
        case AuthServices::kLoginGooglePlus: notification = "notification.googleplus.autologin"; break;
        case AuthServices::kLoginYahoo: notification = "notification.yahoo.autologin"; break;
        default: MFLog(kLogError, __FILE__, __LINE__, "unknown login type"); break;
    }
    MFLog(kLogInfo, __FILE__, __LINE__, "notification=%s", notification);
    logSplunkStringDict("log=login_flow&action=autologin&sn_type=" + getSocialNetworkType());
    post(notification);
}

void PokerServices::logout() {
    const std::string type = getSocialNetworkType();
    MFLog(kLogInfo, __FILE__, __LINE__, "Logging out. current sn_type=%s", type.c_str());
    // Sent before the credentials go, so the line still carries the player id.
    logSplunkStringDict("log=login_flow&action=logout&sn_type=" + type);
    // The Yahoo token is a bearer credential like the others: it goes with the user id.
    for (const char* key :
         {"pref.fb_firstname", "pref.player_id", "pref.persist_auth_token", "pref.fb_userid", "pref.fb_auth_token",
          "pref.gp_userid", "pref.gp_auth_token", "pref.yahoo_userid", "pref.yahoo_auth_token"}) {
        // The keys are emptied, not removed. The Yahoo play link mark is not among them, so it
        // outlives a logout.
        store()->setStringForKey(key, "");
    }
    store()->flush();
    post("nativeclient.command.logout");
    // The Facebook and Google Plus logouts run whichever provider was in use.
    postNativeClientCommand("nativeclient.command.logout_facebook");
    PokerServicesCollaborators::logoutGooglePlus();
}
