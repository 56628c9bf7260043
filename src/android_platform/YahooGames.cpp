/*
 * Passes Yahoo sign-in, sign-out and purchase tracking to the Java class and handles the outcome
 * of a connect. Both outcome handlers first answer the waiting script function with a small JSON
 * object, then update the identity kept in UserDefaults. Success goes on to request a Yahoo
 * session; failure logs an event line and empties the identity and the token.
 */
#include "android_platform/YahooGames.h"

#include <json/value.h>

#include "LuaBridge.h"
#include "android_platform/JavaCall.h"
#include "engine/platform/UserDefaults.h"
#include "mflib/MFStringUtils.h"
#include "net/PokerServices.h"
#include "net/PokerServicesAnswers.h"

namespace {

constexpr const char* kYahoo = "com/moorfield/tamarack/YahooGames";

engine::UserDefaults* store() {
    return engine::UserDefaults::getInstance();
}

void answerScript(int handler, const Json::Value& answer) {
    // 0 is "no function" and the Java side's -1 "nobody waits".
    if (handler > 0)
        LuaBridge::sharedManager()->callLuaFunctionWithString(handler, PokerServicesAnswers::compact(answer));
}

// Also used for clearing: onConnectFailure passes three empty texts. One flush covers the three
// writes.
void storeIdentity(const std::string& yahooId, const std::string& gamerName, const std::string& avatarUrl) {
    store()->setStringForKey(YahooGames::kUserIdKey, yahooId);
    store()->setStringForKey(YahooGames::kDisplayNameKey, gamerName);
    store()->setStringForKey(YahooGames::kAvatarUrlKey, avatarUrl);
    store()->flush();
}

}  // namespace

void YahooGames::connect(const std::string& text, bool flag, int handler) {
    JavaCall::callVoid(kYahoo, "connect", "(Ljava/lang/String;ZI)V", "method YahooGames.connect does not exist", text,
                       flag, handler);
}

void YahooGames::logout() {
    JavaCall::callVoid(kYahoo, "logout", "()V", "method YahooGames.logout does not exist");
}

void YahooGames::trackPurchase(const std::string& text, int value) {
    JavaCall::callVoid(kYahoo, "trackPurchase", "(Ljava/lang/String;I)V",
                       "method YahooGames.trackPurchase does not exist", text, value);
}

bool YahooGames::isPlayLinkInstall() {
    // The flag is stored as text, so only the exact word "true" counts; a missing key falls back
    // to the empty default and gives false.
    return store()->getStringForKey(kPlayLinkInstallKey, "") == "true";
}

void YahooGames::registerObservers() {}

void YahooGames::onConnect(int handler, const std::string& yahooId, const std::string& gamerName,
                           const std::string& avatarUrl) {
    Json::Value answer(Json::objectValue);
    answer["gamerName"] = gamerName;
    answer["result"] = "success";
    answer["userAvatar"] = avatarUrl;
    answer["yh_id"] = yahooId;
    // The script is answered before the store changes, so a function that reads the identity keys
    // during this call still finds the previous values.
    answerScript(handler, answer);
    // Leaves kAuthTokenKey alone: the Java side has already written the token for this connection.
    storeIdentity(yahooId, gamerName, avatarUrl);
    PokerServices::sharedManager()->requestYahooSession(nullptr);
}

void YahooGames::onConnectFailure(int handler, const std::string& error) {
    Json::Value answer(Json::objectValue);
    answer["error"] = error;
    answer["result"] = "failed";
    // With handler 0 or -1 no script is called, but the event is still logged and the store still
    // emptied.
    answerScript(handler, answer);
    // The error is the Java side's text: encoded, so an "&", "=" or "%" in it stays inside the value.
    PokerServices::sharedManager()->logSplunkStringDict("log=login_flow&action=yahoo_login&sn_type=Yahoo&error=" +
                                                        urlEncode(error));
    storeIdentity("", "", "");
    // A failed connection leaves no Yahoo credential behind.
    store()->setStringForKey(kAuthTokenKey, "");
    // storeIdentity() flushed before the token was emptied, so this last write needs a flush of
    // its own.
    store()->flush();
}
