/*
 * Checks how the kind of sign-in is derived from the credentials in the settings store. Each case
 * writes all five keys, so nothing carries over from the one before, and then asks the same
 * AuthServices object, which therefore has to follow the store as it changes.
 */
#include <gtest/gtest.h>

#include "AuthServices.h"
#include "engine/platform/UserDefaults.h"

namespace {

TEST(AuthServicesTest, LoginTypeFollowsTheStoredCredentials) {
    struct Case {
        const char* playerId;
        const char* persistToken;
        const char* facebookToken;
        const char* googleToken;
        const char* yahooUser;
        int type;
        const char* name;
    };
    // Yahoo wins over Google, Google over Facebook, and Guest is what remains; without a player id
    // or persistent token the type is 0.
    const Case cases[] = {
        {"", "t", "f", "g", "y", 0, "Unknown"}, {"1", "t", "f", "g", "y", 4, "Yahoo"},
        {"1", "t", "f", "g", "", 3, "Google"},  {"1", "t", "f", "", "", 2, "Facebook"},
        {"1", "t", "", "", "", 1, "Guest"},     {"1", "", "", "", "", 0, "Unknown"},
        {"1", "", "f", "g", "y", 0, "Unknown"},
    };
    auto* store = engine::UserDefaults::getInstance();
    store->setFilePath(::testing::TempDir() + "auth_services.xml");
    store->reload();
    AuthServices auth;
    for (const Case& c : cases) {
        store->setStringForKey("pref.player_id", c.playerId);
        store->setStringForKey("pref.persist_auth_token", c.persistToken);
        store->setStringForKey("pref.fb_auth_token", c.facebookToken);
        store->setStringForKey("pref.gp_auth_token", c.googleToken);
        store->setStringForKey("pref.yahoo_userid", c.yahooUser);
        EXPECT_EQ(auth.getLoginType(), c.type) << c.name;
        EXPECT_EQ(auth.getSocialNetworkType(), c.name);
        // The player id plays no part here: the first case has type 0 and still counts as social
        // and logged in.
        const bool social = std::string(c.persistToken) != "" &&
                            (std::string(c.facebookToken) != "" || std::string(c.googleToken) != "" ||
                             std::string(c.yahooUser) != "");
        EXPECT_EQ(auth.isSocialNetworkUser(), social) << c.name;
        EXPECT_EQ(auth.isLoggedIn(), std::string(c.persistToken) != "");
    }
}

}  // namespace
