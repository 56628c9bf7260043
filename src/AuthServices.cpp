/*
 * Works out the kind of sign-in from strings in the user defaults. The persistent token decides
 * whether there is a session at all, and the per-network keys decide which kind; getLoginType()
 * ranks the kinds and getSocialNetworkType() turns its answer into a name.
 */
#include "AuthServices.h"

#include "engine/platform/UserDefaults.h"
#include "mflib/MFLog.h"

namespace {

bool isStored(const char* key) {
    return !engine::UserDefaults::getInstance()->getStringForKey(key, "").empty();
}

}  // namespace

bool AuthServices::isLoggedIn() const {
    return isStored("pref.persist_auth_token");
}

bool AuthServices::isFacebookSession() const {
    return isStored("pref.fb_auth_token") && isLoggedIn();
}

bool AuthServices::isGooglePlusSession() const {
    return isStored("pref.gp_auth_token") && isLoggedIn();
}

bool AuthServices::isYahooSession() const {
    return isStored("pref.yahoo_userid") && isLoggedIn();
}

bool AuthServices::isGuestSession() const {
    return !isStored("pref.fb_auth_token") && !isStored("pref.gp_auth_token") && !isStored("pref.yahoo_userid") &&
           isLoggedIn();
}

bool AuthServices::isSocialNetworkUser() const {
    return isFacebookSession() || isGooglePlusSession() || isYahooSession();
}

// Needs a stored player id besides the token, so isLoggedIn() can be true while this gives
// kLoginNone. Where several network keys are stored the first match wins: Google Plus and Facebook
// keys together give 3.
int AuthServices::getLoginType() const {
    const std::string playerId = engine::UserDefaults::getInstance()->getStringForKey("pref.player_id", "");
    MFLog(kLogInfo, __FILE__, __LINE__, "playerId: %s", playerId.c_str());
    if (playerId.empty()) return kLoginNone;
    if (isYahooSession()) return kLoginYahoo;
    if (isGooglePlusSession()) return kLoginGooglePlus;
    if (isFacebookSession()) return kLoginFacebook;
    if (isGuestSession()) return kLoginGuest;
    return kLoginNone;
}

std::string AuthServices::getSocialNetworkType() const {
    switch (getLoginType()) {
        case kLoginGuest: return "Guest";
        case kLoginFacebook: return "Facebook";
        case kLoginGooglePlus: return "Google";
        case kLoginYahoo: return "Yahoo";
        default: return "Unknown";
    }
}
